/*
 * Lists the money records of one balance: platform coins, star coins or vouchers. Under a white
 * band, two tabs switch between income and spending, and a drop-down menu filters the records when
 * that side has options. The tab or option chosen sets m_url and m_flag. Each load sends m_flag as
 * "screen" through loadStatusPage, which reads rows and page numbers from under the reply's "c".
 * m_nowBtn marks the current tab: it decides the indicator's place and each cell's sign.
 */
#include "platform_sdk/usercenter/DVSuBillVC.h"

#include <cmath>

#include "oskit/ui/ImageView.h"
#include "oskit/ui/InterfaceRegistry.h"
#include "oskit/ui/TableViewCell.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageDVColor.h"
#include "platform_sdk/usercenter/DVSuBillCell.h"

using namespace oskit::ui;
using oskit::Value;

namespace {
constexpr const char* kAccent = "#6137E7";
constexpr const char* kInactive = "#999999";
constexpr double kBillVCIndicatorWidth = 30;
constexpr double kIndicatorHeight = 3;
constexpr double kArrowSize = 15;
const Color kDarkGrey = Color::gray(1.0 / 3);
}  // namespace

void DVSuBillVC::registerInterfaces() {
    InterfaceRegistry::shared().registerController(kStoryboard, kIdentifier, [] { return std::make_shared<DVSuBillVC>(); });
}

// m_isPtb takes precedence over m_isStars, and with neither set the list is vouchers. Platform
// coins have no options on either side, so their menu never shows.
const DVSuBillVC::Balance& DVSuBillVC::balance() const {
    static const Balance kCoins{"平台币", "平台币明细", {DVPath::kCoinIncomeRecords, {}}, {DVPath::kCoinSpendingRecords, {}}};
    static const Balance kStars{"星币",
                                "星币明细",
                                {DVPath::kStarCoinIncomeRecords, {"后台发放", "金币兑换"}},
                                {DVPath::kStarCoinSpendingRecords, {}}};
    static const Balance kVouchers{"代金券",
                                   "代金券明细",
                                   {DVPath::kVoucherIncomeRecords, {"后台代充", "金币兑换", "渠道代充"}},
                                   {DVPath::kVoucherSpendingRecords, {"游戏充值", "代理撤回"}}};
    return m_isPtb ? kCoins : m_isStars ? kStars : kVouchers;
}

void DVSuBillVC::viewDidLoad() {
    DVRefreshViewController::viewDidLoad();
    initUI();
}

void DVSuBillVC::initUI() {
    view().setBackgroundColor(Color::gray(250.0 / 255));
    makeHeader();
    const Balance& kind = balance();
    m_showL->setText(kind.name);
    navTitleL()->setText(kind.title);
    navTitleL()->sizeToFit();
    // The screen opens on the income side with the first tab as current, matching the button made
    // selected in makeHeader.
    m_menuArr = kind.income.options;
    m_url = kind.income.path;
    m_nowBtn = m_oneBtn.get();
    // The menu joins the band only when the income side has options.
    if (!m_menuArr.empty()) {
        menu().setItems(m_menuArr);
        menu().setSelectedIndex(0);
        m_bgView->addSubview(menu().shared_from_this());
    }
    tableView().setBackgroundColor(Color::clear());
    tableView().registerClass<DVSuBillCell>(DVSuBillCell::kIdentifier);
    tableView().setRowHeight(kRowHeight);
    tableViewDidTriggerHeaderRefresh();
}

void DVSuBillVC::makeHeader() {
    m_bgView = std::make_shared<View>();
    m_bgView->setBackgroundColor(Color::white());
    m_showL = std::make_shared<Label>();
    m_showL->setFont(Font::system(12));
    m_showL->setTextColor(UIColorDVHex::colorWithHexString(kInactive));
    m_showL->setTextAlignment(TextAlignment::Right);
    m_bgView->addSubview(m_showL);
    const char* titles[] = {"收入", "支出"};
    const char* identifiers[] = {"bill_income", "bill_spending"};
    // Income and spending buttons get tags 10 and 11; only the first starts selected.
    for (int i = 0; i < 2; ++i) {
        auto button = std::make_shared<Button>();
        button->setTag(10 + i);
        button->setTitle(titles[i]);
        button->setFont(Font::system(15));
        button->setTitleColor(UIColorDVHex::colorWithHexString(kInactive));
        button->setTitleColor(UIColorDVHex::colorWithHexString(kAccent), Selected);
        button->setSelected(i == 0);
        button->setAccessibilityIdentifier(identifiers[i]);
        button->addTarget(this, &DVSuBillVC::doTypeBtnClick, TouchUpInside);
        m_bgView->addSubview(button);
        (i == 0 ? m_oneBtn : m_twoBtn) = button;
    }
    m_indicator = std::make_shared<View>(Rect(0, 0, kBillVCIndicatorWidth, kIndicatorHeight));
    m_indicator->setBackgroundColor(UIColorDVHex::colorWithHexString(kAccent));
    m_bgView->addSubview(m_indicator);
    view().addSubview(m_bgView);
}

// Built once, on first use. applySide may create it even when it was never added to the band.
DropDownMenu& DVSuBillVC::menu() {
    if (!m_menu) {
        m_menu = std::make_shared<DropDownMenu>(Rect(0, 0, kMenuWidth, kMenuRowHeight));
        m_menu->setBackgroundColor(Color::clear());
        m_menu->setBorder(0, Color::clear());
        m_menu->setCornerRadius(0);
        m_menu->setTitle("后台代充");
        m_menu->setFont(Font::boldSystem(12));
        m_menu->setTitleColor(kDarkGrey);
        // The title starts 15 points in; the arrow keeps the right end.
        m_menu->setContentEdgeInsets(EdgeInsets{0, 15, 0, kArrowSize + 15});
        m_menu->setRowHeight(kMenuRowHeight);
        m_menu->setShowsCheckmark(false);
        m_menu->setItemTextAlignment(TextAlignment::Center);
        m_menu->setItemFont(Font::system(12));
        // Options in dark grey on white, between light grey lines.
        m_menu->setItemSeparatorColor(Color::gray(240.0 / 255));
        m_menu->styleRow = [](TableViewCell& row, int) {
            row.textLabel().setTextColor(kDarkGrey);
            row.setBackgroundColor(Color::white());
        };
        m_menu->setAccessibilityIdentifier("bill_menu");
        auto arrow = std::make_shared<ImageView>(UIImageDVColor::sdkImageNamed("dv_tab_autoArrow.png"));
        // The arrow sits 8 points from the menu's right end and is centered in its row height.
        arrow->setFrame(Rect(kMenuWidth - kArrowSize - 8, (kMenuRowHeight - kArrowSize) / 2, kArrowSize, kArrowSize));
        // Taps on the arrow pass through to the menu.
        arrow->setUserInteractionEnabled(false);
        m_menu->addSubview(arrow);
        // The arrow turns up while the options show.
        ImageView* turning = arrow.get();
        m_menu->onOpenChange = [turning](bool open) {
            turning->setTransform(open ? AffineTransform::rotation(M_PI) : AffineTransform());
        };
        std::weak_ptr<DVSuBillVC> weak = weakAs<DVSuBillVC>();
        m_menu->onSelect = [weak](int index, const std::string&) {
            if (auto self = weak.lock()) {
                self->didSelectMenuIndex(index);
            }
        };
    }
    return *m_menu;
}

void DVSuBillVC::viewWillLayoutSubviews() {
    const Size size = view().bounds().size;
    const double top = contentTop();
    // The band holds the menu row above the tab row; the table starts 5 points below the band,
    // inset kSideInset on each side.
    m_bgView->setFrame(Rect(0, top, size.width, kMenuRowHeight + kTypeRowHeight));
    m_showL->setFrame(Rect(kMenuWidth, 0, std::max(0.0, size.width - kMenuWidth - kSideInset), kMenuRowHeight));
    const double half = size.width / 2;
    m_oneBtn->setFrame(Rect(0, kMenuRowHeight, half, kTypeRowHeight));
    m_twoBtn->setFrame(Rect(half, kMenuRowHeight, half, kTypeRowHeight));
    if (m_nowBtn) {
        // The indicator hangs at the band's bottom edge under the current tab.
        m_indicator->setCenter({m_nowBtn->center().x, m_bgView->bounds().size.height - kIndicatorHeight / 2});
    }
    const double tableTop = m_bgView->frame().maxY() + 5;
    tableView().setFrame(
        Rect(kSideInset, tableTop, std::max(0.0, size.width - 2 * kSideInset), std::max(0.0, size.height - tableTop)));
}

void DVSuBillVC::doTypeBtnClick(Control& sender) {
    auto* tapped = dynamic_cast<Button*>(&sender);
    // Tapping the current tab does nothing, so it never reloads the same list.
    if (!tapped || tapped == m_nowBtn) {
        return;
    }
    // Only the indicator's x moves; its y stays at the band's bottom.
    m_indicator->setCenter({tapped->center().x, m_indicator->center().y});
    m_nowBtn->setSelected(false);
    tapped->setSelected(true);
    m_nowBtn = tapped;
    const Balance& kind = balance();
    applySide(tapped == m_oneBtn.get() ? kind.income : kind.spending);
    if (!m_menuArr.empty()) {
        menu().setSelectedIndex(0);
    }
    // Resets to the first option, the same value didSelectMenuIndex gives for index 0.
    m_flag = 1;
    tableViewDidTriggerHeaderRefresh();
}

void DVSuBillVC::applySide(const Side& side) {
    m_url = side.path;
    // A hidden menu keeps the options it had.
    if (!side.options.empty()) {
        m_menuArr = side.options;
        menu().setItems(m_menuArr);
    }
    // Closing first means a hidden menu never leaves its options open.
    menu().close();
    menu().setHidden(side.options.empty());
}

void DVSuBillVC::didSelectMenuIndex(int index) {
    // The screen value is one more than the option's index: the second option sends 2.
    m_flag = index + 1;
    tableViewDidTriggerHeaderRefresh();
}

void DVSuBillVC::tableViewDidTriggerHeaderRefresh() {
    loadPage(true);
}

void DVSuBillVC::tableViewDidTriggerFooterRefresh() {
    // Paging is left to loadStatusPage, which is told only whether this is the first page.
    loadPage(false);
}

void DVSuBillVC::loadPage(bool first) {
    ShareVale& share = *ShareVale::sharedInstance();
    Value parameters = Value::dictionary({});
    parameters.set("username", share.userName());
    parameters.set("appid", share.appID());
    parameters.set("type", "ios");
    parameters.set("screen", Value(m_flag));
    loadStatusPage(m_url, parameters, first,
                   {[](const Value& reply) { return reply["c"]["lists"]; },
                    [](const Value& reply) { return reply["c"]["now_page"]; },
                    [](const Value& reply) { return reply["c"]["total_page"]; }});
}

TableViewCellPtr DVSuBillVC::cellForRow(TableView& table, IndexPath indexPath) {
    auto cell =
        std::static_pointer_cast<DVSuBillCell>(table.dequeueReusableCell(DVSuBillCell::kIdentifier, indexPath));
    // The sign reads the amount of the record: the record first.
    cell->setDic(dataSource().at(static_cast<std::size_t>(indexPath.row)));
    // The sign follows the current tab: the first tab is income, the second spending.
    cell->setIsGet(m_nowBtn == m_oneBtn.get());
    return cell;
}

void DVSuBillVC::readRow(const oskit::ValueReader& row) const {
    // What a record's cell shows.
    for (const char* key : {"time", "remark", "money"}) {
        row.text(key);
    }
}
