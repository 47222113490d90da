/*
 * Runs the coupon centre page. viewDidLoad builds the bar button, two bands and the table, then
 * starts the first header refresh. The data source keeps the raw reply rows, and the height, cell
 * and tap handlers each build a DVSuCouponModel from the row when they need it. Both kinds of
 * claim go through postClaim, which toasts the outcome and, only on success, runs a callback that
 * changes the data source and reloads the table. Each reply handler holds only a weak reference,
 * so a page that has already closed ignores late replies.
 */
#include "platform_sdk/usercenter/DVSuCouponVC.h"
#include "platform_sdk/usercenter/DVValueText.h"

#include "oskit/app/UrlOpener.h"
#include "oskit/ui/InterfaceRegistry.h"
#include "oskit/ui/NavigationController.h"
#include "oskit/ui/NavigationItem.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVReply.h"
#include "platform_sdk/core/NetWorkManager.h"
#include "platform_sdk/core/QZNMessage.h"
#include "platform_sdk/core/QZNSdpNetTool.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/usercenter/DVSuCouponCell.h"
#include "platform_sdk/usercenter/DVSuMyCouponVC.h"

using namespace oskit::ui;
using oskit::Value;

namespace {

constexpr const char* kClaimed = "领取成功";
constexpr const char* kServerError = "服务器错误";

bool succeeded(const Value& reply) {
    // A reply counts as successful only when its "a" field reads as the integer 1. Any other value
    // takes the failure path, which toasts the "b" message.
    return reply["a"].intValue() == 1;
}

// A white-titled button of a band around the table.
std::shared_ptr<Button> bandButton(const char* title, const char* colour, double fontSize, double radius) {
    auto button = std::make_shared<Button>();
    button->setTitle(title);
    button->setTitleColor(Color::white());
    button->setFont(Font::boldSystem(fontSize));
    button->setBackgroundColor(UIColorDVHex::colorWithHexString(colour));
    button->setCornerRadius(radius);
    return button;
}

// The claims go encoded: a sub-account id that is missing is left out, since a missing value
// cannot be encoded and the request would go with an empty body.
Value withSubAccount(Value parameters) {
    parameters.set("xiaohao_id", ShareVale::sharedInstance()->xiaohao_id);
    return parameters;
}

}  // namespace

void DVSuCouponVC::registerInterfaces() {
    InterfaceRegistry::shared().registerController(kStoryboard, kIdentifier,
                                                   [] { return std::make_shared<DVSuCouponVC>(); });
}

void DVSuCouponVC::viewDidLoad() {
    DVRefreshViewController::viewDidLoad();
    initUI();
}

Button& DVSuCouponVC::navBtn() {
    // The button is made on the first call and reused after that. Its tap goes to onNavBtn, which
    // opens the account's own coupons.
    if (!m_navBtn) {
        m_navBtn = std::make_shared<Button>(Rect(0, 0, 80, 25));
        m_navBtn->setTitle("我的抵扣券");
        m_navBtn->setTitleColor(Color::gray(1.0 / 3));
        m_navBtn->setFont(Font::system(14));
        m_navBtn->addTarget(this, &DVSuCouponVC::onNavBtn, TouchUpInside);
    }
    return *m_navBtn;
}

void DVSuCouponVC::initUI() {
    navTitleL()->setText("抵扣券领取");
    navTitleL()->sizeToFit();
    // The bar item is given a holder view with the button's 80×25 bounds, and the button sits
    // inside that holder.
    auto holder = std::make_shared<View>(navBtn().bounds());
    holder->addSubview(navBtn().shared_from_this());
    navigationItem().setRightBarButtonItem(BarButtonItem::withCustomView(holder));

    const Color grey = Color::gray(245.0 / 255);
    view().setBackgroundColor(grey);
    tableView().setBackgroundColor(grey);
    tableView().registerClass<DVSuCouponCell>(DVSuCouponCell::kIdentifier);

    // The band above the table leads to the box app; the band below claims everything.
    m_boxBtn = bandButton("下载盒子 领取更多福利 >", "#6137E7", 16, 10);
    m_boxBtn->addTarget(this, &DVSuCouponVC::onBoxBtn, TouchUpInside);
    m_allBtn = bandButton("一键领取", "#FF6A4D", 17, 22);
    m_allBtn->addTarget(this, &DVSuCouponVC::onAllBtn, TouchUpInside);
    view().addSubview(m_boxBtn);
    view().addSubview(m_allBtn);
    // The first load starts only after the cell class is registered, so the dequeue in cellForRow
    // can make DVSuCouponCell rows.
    tableViewDidTriggerHeaderRefresh();
}

void DVSuCouponVC::viewWillLayoutSubviews() {
    const bool withNotch = notched();
    // Notched screens use taller bands: 155 points at the top and 106 at the bottom, instead of
    // 131 and 72.
    const double top = withNotch ? kNotchedTop : kTop;
    const double bottom = withNotch ? kNotchedBottom : kBottom;
    const Size size = view().bounds().size;
    // The table fills the space between the bands, and its height is clamped at zero. For example,
    // an unnotched 667-point view gives 667 − 131 − 72 = 464.
    tableView().setFrame(Rect(0, top, size.width, std::max(0.0, size.height - top - bottom)));
    // The top band starts under the navigation bar.
    const double navRoom = contentTop();
    if (m_boxBtn) {
        // The top band fills the gap between the navigation bar and the table, less 10 points at
        // each end. With contentTop 64 and top 131 it sits at y 74 and is 47 points tall.
        m_boxBtn->setFrame(Rect(12, navRoom + 10, size.width - 24, std::max(0.0, top - navRoom - 20)));
    }
    if (m_allBtn) {
        const double safe = withNotch ? 34 : 0;
        // The button is 44 points tall either way: 72 − 28 = 44 without a notch, and 106 − 28 − 34
        // = 44 with one. That height matches its corner radius of 22.
        m_allBtn->setFrame(Rect(24, size.height - bottom + 14, size.width - 48, bottom - 28 - safe));
    }
}

void DVSuCouponVC::toast(const std::string& text) {
    QZNMessage::showMessage(text, view());
}

void DVSuCouponVC::tableViewDidTriggerHeaderRefresh() {
    ShareVale& share = *ShareVale::sharedInstance();
    Value parameters = Value::dictionary({{"username", share.userName()},
                                          {"type", "ios"},
                                          {"cpsId", share.chanelid()},
                                          {"gid", share.gameID()},
                                          {"xiaohao_id", share.xiaohao_id}});
    std::weak_ptr<DVSuCouponVC> weak = weakAs<DVSuCouponVC>();
    QZNSdpNetTool::sharedTool().PostWithURLString(
        DVPath::kCouponList, parameters,
        [weak](const Value& reply) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // A failed reply only toasts its message and leaves the current rows as they are. A
            // network error goes to pageFailed instead.
            if (!succeeded(reply)) {
                self->toast(dvValueText(DVReply::message(reply, "b")));
                return;
            }
            // The whole list comes in one reply: the footer ends it at once.
            self->takePage(DVPath::kCouponList, true, 1, reply["c"]["data"], Value(1), Value(1));
        },
        [weak](const oskit::net::HttpError&) {
            if (auto self = weak.lock()) {
                self->pageFailed(true);
            }
        });
}

std::optional<double> DVSuCouponVC::heightForRow(TableView&, IndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Claimed rows stay in the data source but get zero height, so a claim collapses its row
    // without shifting the rows after it. The bounds check lets a row past the data keep the
    // normal height.
    if (row < dataSource().size() && DVSuCouponModel::fromValue(dataSource()[row]).claimed()) {
        return 0.0;
    }
    return kRowHeight;
}

TableViewCellPtr DVSuCouponVC::cellForRow(TableView& table, IndexPath indexPath) {
    auto cell = std::static_pointer_cast<DVSuCouponCell>(
        table.dequeueReusableCell(DVSuCouponCell::kIdentifier, indexPath));
    const DVSuCouponModel model =
        DVSuCouponModel::fromValue(dataSource().at(static_cast<std::size_t>(indexPath.row)));
    // setHidden runs on every dequeue so that a reused cell is shown again for an unclaimed row. A
    // hidden cell keeps its old labels because it is never filled.
    cell->setHidden(model.claimed());
    if (!model.claimed()) {
        cell->setModel(model);
    }
    return cell;
}

void DVSuCouponVC::postClaim(const char* path, const Value& parameters,
                             std::function<void(DVSuCouponVC&)> claimed) {
    // The request holds only a weak reference, so a reply that arrives after the page is gone does
    // nothing.
    std::weak_ptr<DVSuCouponVC> weak = weakAs<DVSuCouponVC>();
    NetWorkManager::sharedInstance().PostCouponURL(
        path, parameters,
        [weak, claimed](const Value& reply) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            if (!succeeded(reply)) {
                self->toast(dvValueText(DVReply::message(reply, "b")));
                return;
            }
            self->toast(kClaimed);
            // The callback runs only after the success toast, and never on a failed reply or a
            // network error.
            claimed(*self);
        },
        [weak](const oskit::net::HttpError&) {
            if (auto self = weak.lock()) {
                // A network failure shows a generic server error, and the list is left unchanged.
                self->toast(kServerError);
            }
        });
}

void DVSuCouponVC::didSelectRow(TableView&, IndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= dataSource().size()) {
        return;
    }
    ShareVale& share = *ShareVale::sharedInstance();
    // The cid is copied before the request is sent, so the callback can check that the row still
    // holds the same coupon.
    const Value cid = dataSource()[row]["cid"];
    postClaim(DVPath::kTakeCoupon, withSubAccount(Value::dictionary({{"cid", dvValueText(cid)}, {"username", share.userName()}})),
              [cid, indexPath](DVSuCouponVC& self) {
                  // The list may have been reloaded meanwhile: mark the row only if it is still this coupon.
                  auto& rows = self.dataSource();
                  const auto at = static_cast<std::size_t>(indexPath.row);
                  if (at < rows.size() && rows[at]["cid"] == cid) {
                      // Writing "1" makes claimed() true for this row, so the reload gives it zero
                      // height and a hidden cell.
                      rows[at].set("is_get", "1");
                      self.tableView().reloadRows({indexPath});
                  }
              });
}

void DVSuCouponVC::getAllCoupons() {
    ShareVale& share = *ShareVale::sharedInstance();
    // The list is not fetched again: it stays empty until the page opens anew.
    postClaim(
        DVPath::kTakeAllCoupons, withSubAccount(Value::dictionary({{"gid", share.gameID()}, {"username", share.userName()}})),
        [](DVSuCouponVC& self) {
            // All rows are dropped at once after claim-all, with no new request.
            self.dataSource().clear();
            self.tableView().reloadData();
        });
}

void DVSuCouponVC::goToBox() {
    const std::string url = dvValueText(ShareVale::sharedInstance()->iosWapBoxUrl);
    // When the box URL is empty, nothing opens.
    if (!url.empty()) {
        oskit::UrlOpener::shared().openURL(url);
    }
}

void DVSuCouponVC::goToMyCouponVC() {
    if (NavigationController* nav = navigationController()) {
        // Each tap pushes a new DVSuMyCouponVC. Without a navigation controller nothing happens.
        nav->pushViewController(std::make_shared<DVSuMyCouponVC>(), true);
    }
}

void DVSuCouponVC::readRow(const oskit::ValueReader& row) const {
    // The row is parsed through the same model the cells use, and the result is dropped.
    DVSuCouponModel::fromValue(row);
}
