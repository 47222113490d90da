/*
 * Shows the welfare page as a scroll view of three white cards: a rebate text with a button that
 * switches tabs, a VIP table with a header row, and a description text. initUI builds the cards
 * and posts the welfare request. The reply is type-checked before show fills the labels and the
 * table's data and sets the heights of both foldable sections. The fold buttons change only
 * m_tableViewH or m_fuliH and request layout. relayout, run from the root view's layout callback,
 * stacks the cards from those heights and sets the scroll content size.
 */
#include "platform_sdk/usercenter/DVWelfareVC.h"
#include "platform_sdk/usercenter/DVValueText.h"

#include <cmath>

#include "oskit/foundation/ValueReader.h"
#include "oskit/text/TextLayout.h"
#include "oskit/ui/InterfaceRegistry.h"
#include "oskit/ui/LayoutCallbackView.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/TabBarController.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVReply.h"
#include "platform_sdk/core/QZNMessage.h"
#include "platform_sdk/core/QZNSdpNetTool.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIViewExtension.h"
#include "platform_sdk/usercenter/DVWelfareVipCell.h"

using namespace oskit::ui;
using oskit::Value;

namespace {

// The margin is used both outside the cards and inside them. With a width of 375, a card is 343
// wide and its content 311.
constexpr double kWelfareVCMargin = 16;
constexpr double kTitleHeight = 44;
// Room for a fold button under a table or text.
constexpr double kButtonRoom = 36;
constexpr double kCardGap = 12;

// Reads every member of the welfare reply the page shows, each of its type (the page then reads
// them from "c" as they are); a success without its data is as unreadable as a wrong one.
bool readWelfare(const oskit::ValueReader& reply) {
    // requiredObject makes a reply with no "c" object unreadable.
    const oskit::ValueReader data = DVReply::requiredObject(reply, "c");
    data.text("fanli");
    data.text("box_content");
    for (const oskit::ValueReader& row :
         data.objects("vipList").value_or(std::vector<oskit::ValueReader>())) {
        row.text("item1");
        row.text("item2");
    }
    return true;
}

// Strips spaces, tabs and line breaks at both ends: "  a b \n" becomes "a b", and blank text
// becomes empty.
std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::shared_ptr<Label> titleLabel(const std::string& text) {
    auto label = std::make_shared<Label>();
    label->setText(text);
    label->setFont(Font::boldSystem(16));
    label->setTextColor(UIColorDVHex::colorWithHexString("#333333"));
    return label;
}

// A fold button: "展开" while folded, "收起" while open (selected).
std::shared_ptr<Button> foldButton() {
    // The titles for the normal and selected states let the selected flag double as the open
    // state.
    auto button = std::make_shared<Button>();
    button->setTitle("展开");
    button->setTitle("收起", Selected);
    button->setTitleColor(UIColorDVHex::colorWithHexString("#6137E7"));
    button->setFont(Font::system(14));
    return button;
}

}  // namespace

void DVWelfareVC::registerInterfaces() {
    InterfaceRegistry::shared().registerController(kStoryboard, kIdentifier,
                                                   [] { return std::make_shared<DVWelfareVC>(); });
}

void DVWelfareVC::loadView() {
    auto root = std::make_shared<LayoutCallbackView>(window() ? window()->bounds() : Screen::main().bounds());
    // Every layout pass of the root recomputes all card frames from the stored heights.
    root->onLayout = [this] { relayout(); };
    setView(root);
}

void DVWelfareVC::viewDidLoad() {
    ViewController::viewDidLoad();
    initUI();
}

void DVWelfareVC::initUI() {
    view().setBackgroundColor(Color::clear());
    m_content = std::make_shared<ScrollView>();
    m_content->setShowsHorizontalScrollIndicator(false);
    view().addSubview(m_content);

    m_fanliView = std::make_shared<View>();
    m_fanliTitle = titleLabel("充值返利");
    m_fanliL = std::make_shared<Label>();
    m_fanliL->setFont(Font::system(14));
    m_fanliL->setTextColor(UIColorDVHex::colorWithHexString("#666666"));
    m_fanliL->setNumberOfLines(2);
    m_fanliBtn = std::make_shared<Button>();
    m_fanliBtn->setTitle("申请返利");
    m_fanliBtn->setTitleColor(UIColorDVHex::colorWithHexString("#4816CA"));
    m_fanliBtn->setFont(Font::system(14));
    m_fanliBtn->setBorder(1, UIColorDVHex::colorWithHexString("#4816CA"));
    m_fanliBtn->setCornerRadius(15);
    // The rebate button does not send a request; it only switches tabs.
    m_fanliBtn->addTarget(this, &DVWelfareVC::doFanliBtnClick, TouchUpInside);
    for (const auto& part : std::initializer_list<ViewPtr>{m_fanliTitle, m_fanliL, m_fanliBtn}) {
        m_fanliView->addSubview(part);
    }

    m_vipView = std::make_shared<View>();
    m_vipView->setBorder(1, UIColorDVHex::colorWithHexString("#F08726"));
    m_vipTitle = titleLabel("VIP福利");
    m_tableView = std::make_shared<TableView>();
    m_tableView->registerClass<DVWelfareVipCell>(DVWelfareVipCell::kIdentifier);
    m_tableView->setRowHeight(kRowHeight);
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_tableView->setScrollEnabled(false);
    // The table is not scrollable and shows every row in the height m_tableViewH gives it. This
    // controller supplies its rows.
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_vipBtn = foldButton();
    // Both fold buttons stay hidden until show decides whether their section is long enough to
    // need folding.
    m_vipBtn->setHidden(true);
    m_vipBtn->addTarget(this, &DVWelfareVC::doVipBtnClick, TouchUpInside);
    for (const auto& part : std::initializer_list<ViewPtr>{m_vipTitle, m_tableView, m_vipBtn}) {
        m_vipView->addSubview(part);
    }

    m_fuliView = std::make_shared<View>();
    m_fuliTitle = titleLabel("福利说明");
    m_fuliL = std::make_shared<DVShowLabel>();
    m_fuliL->setFont(Font::system(14));
    m_fuliL->setTextColor(UIColorDVHex::colorWithHexString("#666666"));
    m_fuliL->setClipsToBounds(true);
    m_fuliBtn = foldButton();
    m_fuliBtn->setHidden(true);
    m_fuliBtn->addTarget(this, &DVWelfareVC::showFuliOrClose, TouchUpInside);
    for (const auto& part : std::initializer_list<ViewPtr>{m_fuliTitle, m_fuliL, m_fuliBtn}) {
        m_fuliView->addSubview(part);
    }
    // The cards are added in display order. Their positions are set only in relayout.
    for (View* card : {m_fanliView.get(), m_vipView.get(), m_fuliView.get()}) {
        card->setBackgroundColor(Color::white());
        card->setCornerRadius(8);
        m_content->addSubview(card->shared_from_this());
    }
    // Called at the end of initUI, so the cards exist before any reply can reach show.
    loadData();
}

void DVWelfareVC::relayout() {
    // Skips layout passes that run before initUI has created the cards.
    if (!m_content) {
        return;
    }
    const Size size = view().bounds().size;
    const double card = size.width - 2 * kWelfareVCMargin;
    const double inner = card - 2 * kWelfareVCMargin;
    m_content->setFrame(view().bounds());

    // The rebate card has a fixed height of 96. Its label leaves 96 points for the button, which
    // is 84 wide and right-aligned at x 243 in a 343 card.
    m_fanliView->setFrame(Rect(kWelfareVCMargin, 10, card, 96));
    m_fanliTitle->setFrame(Rect(kWelfareVCMargin, 0, inner, kTitleHeight));
    m_fanliL->setFrame(Rect(kWelfareVCMargin, kTitleHeight, inner - 96, 40));
    m_fanliBtn->setFrame(Rect(card - kWelfareVCMargin - 84, kTitleHeight + 5, 84, 30));

    // Each card starts 12 below the one above. After the rebate card at y 10 with height 96, the
    // VIP card starts at 118.
    const double vipTop = m_fanliView->frame().maxY() + kCardGap;
    m_vipTitle->setFrame(Rect(kWelfareVCMargin, 0, inner, kTitleHeight));
    m_tableView->setFrame(Rect(kWelfareVCMargin, kTitleHeight, inner, m_tableViewH));
    m_vipBtn->setFrame(Rect(kWelfareVCMargin, kTitleHeight + m_tableViewH + 3, inner, 30));
    // m_tableViewBottom adds room for the fold button only when that button is shown.
    m_vipView->setFrame(Rect(kWelfareVCMargin, vipTop, card, kTitleHeight + m_tableViewH + m_tableViewBottom + kWelfareVCMargin));

    const double fuliTop = m_vipView->frame().maxY() + kCardGap;
    m_fuliTitle->setFrame(Rect(kWelfareVCMargin, 0, inner, kTitleHeight));
    m_fuliL->setFrame(Rect(kWelfareVCMargin, kTitleHeight, inner, m_fuliH));
    // Folded, the text shows its first three lines.
    if (!m_fuliBtn->isHidden() && !m_fuliBtn->isSelected()) {
        m_fuliL->setNumberOfLines(3);
    }
    m_fuliBtn->setFrame(Rect(kWelfareVCMargin, kTitleHeight + m_fuliH + 3, inner, 30));
    // m_fuliBottom holds either the plain margin or the button room plus the margin, as chosen in
    // show.
    m_fuliView->setFrame(Rect(kWelfareVCMargin, fuliTop, card, kTitleHeight + m_fuliH + m_fuliBottom));

    // The scroll height ends 12 below the last card.
    m_content->setContentSize({size.width, m_fuliView->frame().maxY() + kCardGap});
    // The VIP card gets a border in initUI instead of a shadow.
    UIViewExtension::setShadowWithRadius(*m_fanliView, 10);
    UIViewExtension::setShadowWithRadius(*m_fuliView, 10);
}

void DVWelfareVC::loadData() {
    std::shared_ptr<ShareVale> session = ShareVale::sharedInstance();
    Value parameters = Value::dictionary({});
    parameters.set("username", session->userName());
    parameters.set("gid", session->gameID());
    parameters.set("cpsId", session->chanelid());
    parameters.set("appid", session->appID());
    // Held weakly, so a reply that arrives after the page has gone does nothing.
    std::weak_ptr<DVWelfareVC> weak = std::static_pointer_cast<DVWelfareVC>(shared_from_this());
    QZNSdpNetTool::sharedTool().PostWithURLString(
        DVPath::kWelfare, parameters,
        [weak](const Value& reply) {
            std::shared_ptr<DVWelfareVC> self = weak.lock();
            if (!self) {
                return;
            }
            if (!DVReply::isSuccess(reply, "a")) {
                // The server's message "b" is shown as text; any value that is not a string or
                // number shows empty.
                QZNMessage::showMessage(dvValueText(DVReply::message(reply, "b")), self->view());
                return;
            }
            // readWelfare checks the type of every member the page shows before anything is
            // displayed.
            if (!DVReply::readSuccess(reply, readWelfare)) {
                // As after a lost request: the cards stay as they were rather than half filled.
                QZNMessage::showMessage(std::string(DVReply::kServerErrorText), self->view());
                return;
            }
            // Only the "c" object is passed on, and show reads it by key.
            self->show(reply["c"]);
        },
        [weak](const oskit::net::HttpError&) {
            if (std::shared_ptr<DVWelfareVC> self = weak.lock()) {
                QZNMessage::showMessage(std::string(DVReply::kServerErrorText), self->view());
            }
        });
}

double DVWelfareVC::foldedTextHeight() const {
    // Three lines at the label font's line height, rounded up: a line height of 16.7 gives 51.
    return std::ceil(oskit::text::lineHeight(m_fuliL->font()) * 3);
}

void DVWelfareVC::show(const Value& data) {
    m_fanliL->setText(dvValueText(data["fanli"]));

    // Row 0 is always the header row, so vipList rows start at index 1.
    m_dataSource = {Value::dictionary({{"item1", "等级"}, {"item2", "充值"}})};
    if (data["vipList"].isArray()) {
        for (const Value& row : data["vipList"].array()) {
            m_dataSource.push_back(row);
        }
    }

    // 64 is twice the outer plus twice the inner margin, which is the label width relayout sets.
    // The label measures its lines at this width.
    m_fuliL->setW(view().bounds().size.width - 64);
    m_fuliL->setText(trimmed(dvValueText(data["box_content"])));
    // Up to three lines are shown whole with no button. Four or more start folded to three lines
    // with the button shown.
    if (m_fuliL->rows() < 4) {
        m_fuliH = static_cast<double>(m_fuliL->maxHeight());
        m_fuliBtn->setHidden(true);
        m_fuliBottom = kWelfareVCMargin;
    } else {
        m_fuliH = foldedTextHeight();
        m_fuliBtn->setHidden(false);
        m_fuliBtn->setSelected(false);
        m_fuliBottom = kButtonRoom + kWelfareVCMargin;
    }

    m_tableViewH = static_cast<double>(m_dataSource.size()) * kRowHeight;
    // The count includes the header row, so the button appears only from three vipList rows
    // upward.
    if (m_dataSource.size() < 4) {
        m_tableViewBottom = 0;
        m_vipBtn->setHidden(true);
    } else {
        m_tableViewBottom = kButtonRoom;
        m_vipBtn->setHidden(false);
        // Selected means open, so the table starts at its full height with "收起" shown.
        m_vipBtn->setSelected(true);
    }
    m_tableView->reloadData();
    view().setNeedsLayout();
}

void DVWelfareVC::showFuliOrClose(Control& sender) {
    sender.setSelected(!sender.isSelected());
    // Opening shows the whole text; folding goes back to three lines.
    m_fuliH = sender.isSelected() ? static_cast<double>(m_fuliL->maxHeight()) : foldedTextHeight();
    view().setNeedsLayout();
}

void DVWelfareVC::doVipBtnClick(Control& sender) {
    sender.setSelected(!sender.isSelected());
    // Opening shows every row; folding uses kFoldedTableHeight.
    m_tableViewH = sender.isSelected() ? static_cast<double>(m_dataSource.size()) * kRowHeight : kFoldedTableHeight;
    view().setNeedsLayout();
}

void DVWelfareVC::doFanliBtnClick(Control&) {
    // Outside a tab bar controller the tap does nothing.
    if (TabBarController* tabs = tabBarController()) {
        tabs->setSelectedIndex(kServiceTab);
    }
}

TableViewCellPtr DVWelfareVC::cellForRow(TableView& tableView, IndexPath indexPath) {
    auto cell = std::static_pointer_cast<DVWelfareVipCell>(
        tableView.dequeueReusableCell(DVWelfareVipCell::kIdentifier, indexPath));
    // Row 0 is the header row built in show and is styled as the first row.
    cell->setIsFirst(indexPath.row == 0);
    cell->setDic(m_dataSource.at(static_cast<std::size_t>(indexPath.row)));
    return cell;
}
