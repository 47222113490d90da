/*
 * Shows the gift-card page: a white card with three type buttons over a table of cards, inside a
 * page-wide scroll view. The root view calls layout on each of its layout passes. viewDidLoad
 * builds the views and starts the first load; a type button or a cell's refresh callback starts
 * each later one. loadData posts the selected type and, for the latest request only, swaps the
 * whole list in once every card has the members the cells read. It then sizes the table to the
 * cards and lays out again; a missing or refused list shows the server-error message and keeps the
 * cards already shown.
 */
#include "platform_sdk/usercenter/DVGiftVC.h"

#include "oskit/foundation/Log.h"
#include "oskit/foundation/ValueReader.h"
#include "oskit/ui/InterfaceRegistry.h"
#include "oskit/ui/LayoutCallbackView.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVReply.h"
#include "platform_sdk/core/QZNMessage.h"
#include "platform_sdk/core/QZNSdpNetTool.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIViewExtension.h"
#include "platform_sdk/usercenter/DVGiftCell.h"

using namespace oskit::ui;
using oskit::Value;

namespace {
// Space around the white card inside the scroll view: left, right, top, and below it in the
// content height.
constexpr double kGiftVCInset = 12;
// The card types: title and tag ("lx" is the tag less 10).
constexpr std::pair<const char*, int> kTypes[] = {{"新手礼包", 11}, {"独家礼包", 12}, {"VIP礼包", 13}};

// Whether every card of the list has the members the cards read of their types; one that has not
// refuses the whole list (one log line), which then fails as a lost one does.
bool cardsFit(const Value& cards) {
    // An empty list passes, so it clears the table rather than failing.
    for (std::size_t i = 0; i < cards.count(); ++i) {
        const oskit::ValueReader card(cards.at(i), "the reply[" + std::to_string(i) + "]");
        card.text("id");
        card.text("name");
        card.boolean("status");
        card.text("code");
        card.text("card_context");
        card.text("end_time");
        card.text("excerpt");
        // All seven reads come first and refused() is asked once after them, so each card is
        // judged on all its members together.
        if (card.refused()) {
            oskit::nsLog("The platform's server sent a success that is refused: %s", card.refusal().c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

void DVGiftVC::registerInterfaces() {
    InterfaceRegistry::shared().registerController(kStoryboard, kIdentifier,
                                                   [] { return std::make_shared<DVGiftVC>(); });
}

void DVGiftVC::loadView() {
    // The card follows whatever frame the page gets (the welfare centre sets it).
    auto root = std::make_shared<LayoutCallbackView>(window() ? window()->bounds() : Screen::main().bounds());
    // Every layout pass of the root view re-runs layout, so a new frame set from outside resizes
    // the card.
    root->onLayout = [this] { layout(); };
    setView(root);
}

void DVGiftVC::viewDidLoad() {
    ViewController::viewDidLoad();
    initUI();
}

void DVGiftVC::initUI() {
    view().setBackgroundColor(Color::clear());
    m_scrollView = std::make_shared<ScrollView>(view().bounds());
    m_scrollView->setBackgroundColor(Color::clear());
    m_giftView = std::make_shared<View>();
    m_giftView->setBackgroundColor(Color::white());
    m_btnsView = std::make_shared<View>();
    // The tags 11, 12 and 13 give lx 1, 2 and 3, and the accessibility ids gift_type_1 to
    // gift_type_3.
    for (const auto& [title, tag] : kTypes) {
        auto button = std::make_shared<Button>();
        button->setTag(tag);
        button->setTitle(title);
        button->setFont(Font::system(13));
        button->setTitleColor(UIColorDVHex::colorWithHexString("#666666"));
        button->setTitleColor(Color::white(), Selected);
        button->setCornerRadius(14);
        button->setAccessibilityIdentifier("gift_type_" + std::to_string(tag - 10));
        button->addTarget(this, &DVGiftVC::doBtnClick, TouchUpInside);
        markSelected(*button, false);
        m_btnsView->addSubview(button);
        m_buttons.push_back(button);
    }
    // m_nowBtn points into m_buttons, which owns the buttons; the first type is the one loaded at
    // start.
    m_nowBtn = m_buttons.front().get();
    markSelected(*m_nowBtn, true);
    m_tableView = std::make_shared<TableView>(Rect());
    m_tableView->registerClass<DVGiftCell>(DVGiftCell::kIdentifier);
    m_tableView->setRowHeight(kRowHeight);
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_tableView->setBackgroundColor(Color::clear());
    // The page scrolls as a whole: the table is as high as its cards.
    m_tableView->setScrollEnabled(false);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_giftView->addSubview(m_btnsView);
    m_giftView->addSubview(m_tableView);
    m_scrollView->addSubview(m_giftView);
    view().addSubview(m_scrollView);
    loadData();
}

void DVGiftVC::layout() {
    // onLayout can fire before initUI has built the views; then there is nothing to place.
    if (!m_scrollView) {
        return;
    }
    const Size size = view().bounds().size;
    m_scrollView->setFrame(Rect(0, 0, size.width, size.height));
    const double width = std::max(0.0, size.width - 2 * kGiftVCInset);
    // Worked example: a 375-wide page gives a 351-wide card; with three cards the table is 360
    // high, the card 50 + 360 + 6 = 416, and the scroll content 12 + 416 + 12 = 440.
    m_giftView->setFrame(Rect(kGiftVCInset, kGiftVCInset, width, kButtonsHeight + m_tableViewH + 6));
    m_btnsView->setFrame(Rect(0, 0, width, kButtonsHeight));
    // Three equal slots, each button inset 8 on both sides: at width 351 a slot is 117, so the
    // middle button sits at x 125 and is 101 wide.
    const double slot = width / static_cast<double>(m_buttons.size());
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setFrame(Rect(static_cast<double>(i) * slot + 8, 11, std::max(0.0, slot - 16), 28));
    }
    m_tableView->setFrame(Rect(0, kButtonsHeight, width, m_tableViewH));
    UIViewExtension::setShadowWithRadius(*m_giftView, 10);
    m_scrollView->setContentSize(Size{size.width, m_giftView->frame().maxY() + kGiftVCInset});
}

void DVGiftVC::markSelected(Button& button, bool selected) {
    button.setSelected(selected);
    button.setBackgroundColor(selected ? UIColorDVHex::colorWithHexString(kAccent) : Color::clear());
}

void DVGiftVC::doBtnClick(Control& sender) {
    auto* tapped = dynamic_cast<Button*>(&sender);
    // Tapping the type already shown neither restyles nor reloads; a sender that is not a Button
    // is ignored.
    if (!tapped || tapped == m_nowBtn) {
        return;
    }
    markSelected(*tapped, true);
    markSelected(*m_nowBtn, false);
    m_nowBtn = tapped;
    loadData();
}

void DVGiftVC::loadData() {
    ShareVale& share = *ShareVale::sharedInstance();
    Value parameters = Value::dictionary({});
    parameters.set("appid", share.appID());
    parameters.set("gid", share.gameID());
    parameters.set("username", share.userName());
    parameters.set("xiaohao_id", share.xiaohao_id);
    parameters.set("lx", Value(m_nowBtn->tag() - 10));
    // Both callbacks hold the page weakly, so a reply arriving after the page is gone does
    // nothing.
    std::weak_ptr<DVGiftVC> weak = std::static_pointer_cast<DVGiftVC>(shared_from_this());
    // Stamps this request; any later loadData raises m_loads and so makes this reply stale.
    const std::uint64_t load = ++m_loads;
    auto serverError = [weak] {
        if (auto self = weak.lock()) {
            QZNMessage::showMessage(std::string(DVReply::kServerErrorText), self->view());
        }
    };
    QZNSdpNetTool::sharedTool().PostWithURLString(
        DVPath::kGiftCards, parameters,
        [weak, serverError, load](const Value& reply) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            if (load != self->m_loads) {
                oskit::nsLogDebug("Gift cards asked for before the ones shown are dropped");
                return;
            }
            // Anything but a list of cards (an error object, say) keeps the old cards.
            if (!reply.isArray() || !cardsFit(reply)) {
                serverError();
                return;
            }
            // The list is replaced whole and the table height follows it: four cards give 4 × 120
            // = 480.
            self->m_dataSource.assign(reply.array().begin(), reply.array().end());
            self->m_tableViewH = static_cast<double>(self->m_dataSource.size()) * kRowHeight;
            self->m_tableView->reloadData();
            // The table does not scroll, so layout must grow the card and the scroll content to
            // the new table height.
            self->layout();
        },
        [weak, serverError, load](const oskit::net::HttpError&) {
            // A failed request that a newer one has replaced stays silent, like a stale reply.
            if (auto self = weak.lock(); self && load == self->m_loads) {
                serverError();
            }
        });
}

TableViewCellPtr DVGiftVC::cellForRow(TableView& table, IndexPath indexPath) {
    auto cell =
        std::static_pointer_cast<DVGiftCell>(table.dequeueReusableCell(DVGiftCell::kIdentifier, indexPath));
    cell->setDic(m_dataSource.at(static_cast<std::size_t>(indexPath.row)));
    // The card's row holds the page (the page holds its table and so the row).
    std::weak_ptr<DVGiftVC> weak = std::static_pointer_cast<DVGiftVC>(shared_from_this());
    // Every time a cell is handed out its callback is replaced; when it fires, loadData reloads
    // whichever type is selected at that moment.
    cell->setDoRefrsh([weak] {
        if (auto self = weak.lock()) {
            self->loadData();
        }
    });
    return cell;
}
