/*
 * Lists the account's coupons, filtered by three status tabs. viewDidLoad builds the tab strip and
 * the table, then loads the first page. A tab tap moves the selection and the indicator, stores
 * that tab's status and reloads from page one. loadPage sends the session ids plus m_status
 * through loadListPage for both header and footer refreshes. cellForRow reads the same m_status to
 * colour each ticket, so loading and drawing share that one field.
 */
#include "platform_sdk/usercenter/DVSuMyCouponVC.h"

#include "oskit/ui/Window.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/usercenter/DVSuMyCouponCell.h"

using namespace oskit::ui;
using oskit::Value;

namespace {
constexpr const char* kSelected = "#4958A7";
constexpr double kIndicatorWidth = 40;
constexpr double kMyCouponVCIndicatorHeight = 3;
}  // namespace

void DVSuMyCouponVC::viewDidLoad() {
    DVRefreshViewController::viewDidLoad();
    navTitleL()->setText("我的抵扣券");
    navTitleL()->sizeToFit();
    // The status must be "1" before the first load, to match tab 0, which topView marks as
    // selected.
    m_status = "1";
    view().addSubview(topView().shared_from_this());
    const Color grey = Color::gray(245.0 / 255);
    view().setBackgroundColor(grey);
    tableView().setBackgroundColor(grey);
    tableView().registerClass<DVSuMyCouponCell>(DVSuMyCouponCell::kIdentifier);
    tableView().setRowHeight(kRowHeight);
    tableViewDidTriggerHeaderRefresh();
}

View& DVSuMyCouponVC::topView() {
    if (!m_topView) {
        m_topView = std::make_shared<View>();
        m_topView->setBackgroundColor(Color::white());
        const char* titles[] = {"可用", "已使用", "不可用"};
        for (int i = 0; i < 3; ++i) {
            auto button = std::make_shared<Button>();
            // The tags 10, 11 and 12 map back to kStatusArr indices 0 to 2 in btnClick.
            button->setTag(10 + i);
            button->setTitle(titles[i]);
            button->setTitleColor(UIColorDVHex::colorWithHexString("#959697"));
            // The selected tab is disabled, so it takes this colour and cannot be tapped again.
            button->setTitleColor(UIColorDVHex::colorWithHexString(kSelected), Disabled);
            button->setFont(Font::system(15));
            button->addTarget(this, &DVSuMyCouponVC::btnClick, TouchUpInside);
            m_topView->addSubview(button);
            m_tabs.push_back(button);
        }
        auto indicator = std::make_shared<View>(
            Rect(0, kStripHeight - kMyCouponVCIndicatorHeight, kIndicatorWidth, kMyCouponVCIndicatorHeight));
        indicator->setBackgroundColor(UIColorDVHex::colorWithHexString(kSelected));
        m_topView->addSubview(indicator);
        m_indicator = indicator.get();
        // Tab 0 starts selected.
        m_nowBtn = m_tabs[0].get();
        m_nowBtn->setEnabled(false);
        m_nowBtn->setFont(Font::system(16));
    }
    return *m_topView;
}

void DVSuMyCouponVC::viewWillLayoutSubviews() {
    const Size size = view().bounds().size;
    // The strip sits under the navigation bar.
    const double y = contentTop();
    topView().setFrame(Rect(0, y, size.width, kStripHeight));
    // Each tab takes a third of the width. On a 375-point view the tabs are 125 wide, and the
    // indicator centres at 62.5 under tab 0.
    const double tabWidth = size.width / 3;
    for (std::size_t i = 0; i < m_tabs.size(); ++i) {
        m_tabs[i]->setFrame(Rect(static_cast<double>(i) * tabWidth, 0, tabWidth, kStripHeight));
    }
    if (m_indicator && m_nowBtn) {
        // The indicator is re-centred on every layout pass, so it follows the current tab when the
        // width changes.
        m_indicator->setCenter({m_nowBtn->center().x, kStripHeight - kMyCouponVCIndicatorHeight / 2});
    }
    const double top = y + kStripHeight;
    tableView().setFrame(Rect(0, top, size.width, std::max(0.0, size.height - top)));
}

void DVSuMyCouponVC::btnClick(Control& sender) {
    auto* tapped = dynamic_cast<Button*>(&sender);
    // Tapping the current tab, or a sender that is not a button, neither animates nor reloads.
    if (!tapped || tapped == m_nowBtn) {
        return;
    }
    tapped->setEnabled(false);
    Button* old = m_nowBtn;
    old->setEnabled(true);
    View* indicator = m_indicator;
    View::animate(0.25, [tapped, old, indicator] {
        tapped->setFont(Font::system(16));
        old->setFont(Font::system(15));
        indicator->setCenter({tapped->center().x, indicator->center().y});
    });
    m_nowBtn = tapped;
    // A tag outside the table's range keeps the previous status, but the list still reloads.
    const auto index = static_cast<std::size_t>(tapped->tag() - 10);
    if (index < std::size(kStatusArr)) {
        m_status.assign(kStatusArr[index]);
    }
    tableViewDidTriggerHeaderRefresh();
}

void DVSuMyCouponVC::tableViewDidTriggerHeaderRefresh() {
    // The header refresh loads the first page again, and the footer refresh below asks for the
    // next one.
    loadPage(true);
}

void DVSuMyCouponVC::tableViewDidTriggerFooterRefresh() {
    loadPage(false);
}

void DVSuMyCouponVC::loadPage(bool first) {
    ShareVale& share = *ShareVale::sharedInstance();
    loadListPage(DVPath::kMyCoupons,
                 Value::dictionary({{"username", share.userName()},
                                    {"gid", share.gameID()},
                                    {"cpsId", share.chanelid()},
                                    {"appid", share.appID()},
                                    {"status", m_status},
                                    {"xiaohao_id", share.xiaohao_id}}),
                 first);
}

TableViewCellPtr DVSuMyCouponVC::cellForRow(TableView& table, IndexPath indexPath) {
    auto cell = std::static_pointer_cast<DVSuMyCouponCell>(
        table.dequeueReusableCell(DVSuMyCouponCell::kIdentifier, indexPath));
    cell->setModel(DVSuCouponModel::fromValue(dataSource().at(static_cast<std::size_t>(indexPath.row))));
    // The status is set on every dequeue because reused cells would otherwise keep the previous
    // filter's picture.
    cell->setStatus(m_status);
    return cell;
}

void DVSuMyCouponVC::readRow(const oskit::ValueReader& row) const {
    // The row is parsed through the cell's model, and the result is dropped.
    DVSuCouponModel::fromValue(row);
}
