/*
 * Shows a coupon picker over a 40% black dimming. viewDidLoad builds a rounded white panel with a
 * header, a table of coupon cells, an empty-state label and a footer link, sizes it, then asks the
 * server for coupons. The reply fills m_dataSource and showList reloads the table. Choosing a
 * coupon hands it to m_couponsBlock and dismisses; close or the footer link dismiss without a
 * choice. The controller must be owned by a shared_ptr, because shared_from_this makes the weak
 * captures.
 */
#include "platform_sdk/core/DVCouponsVC.h"

#include "oskit/app/UrlOpener.h"
#include "platform_sdk/core/DVCouponsCell.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVReply.h"
#include "platform_sdk/core/DVRequest.h"
#include "platform_sdk/core/UIColorDVHex.h"

using namespace oskit::ui;
using oskit::Value;

namespace {
// The panel leaves 90 points above and below it; the header is 48 high and the footer link 50.
constexpr double kPanelTop = 90;
constexpr double kCouponsVCHeaderHeight = 48;
constexpr double kFooterHeight = 50;
}  // namespace

void DVCouponsVC::viewDidLoad() {
    ViewController::viewDidLoad();
    view().setBackgroundColor(Color(0, 0, 0, 0.4));
    m_couponsView = std::make_shared<View>();
    m_couponsView->setBackgroundColor(Color::white());
    m_couponsView->setCornerRadius(8);
    m_couponsView->setClipsToBounds(true);
    view().addSubview(m_couponsView);

    m_titleL = std::make_shared<Label>();
    m_titleL->setText("选择抵扣券");
    m_titleL->setFont(Font::boldSystem(16));
    m_titleL->setTextAlignment(TextAlignment::Center);
    m_emptyL = std::make_shared<Label>();
    m_emptyL->setText(kNoCouponsText);
    m_emptyL->setFont(Font::system(14));
    m_emptyL->setTextColor(UIColorDVHex::colorWithHexString("#999999"));
    m_emptyL->setTextAlignment(TextAlignment::Center);
    m_emptyL->setHidden(true);
    m_closeBtn = std::make_shared<Button>();
    m_closeBtn->setTitle("关闭");
    m_closeBtn->setTitleColor(UIColorDVHex::colorWithHexString("#999999"));
    m_closeBtn->setFont(Font::system(14));
    m_closeBtn->addTarget(this, &DVCouponsVC::doCancel, TouchUpInside);
    m_boxBtn = std::make_shared<Button>();
    m_boxBtn->setTitle("去游戏盒子领更多抵扣券");
    m_boxBtn->setTitleColor(UIColorDVHex::colorWithHexString("#6137E7"));
    m_boxBtn->setFont(Font::system(14));
    m_boxBtn->addTarget(this, &DVCouponsVC::goToGameBox, TouchUpInside);

    // The wider inset (40) is for a landscape screen with rounded corners and a home indicator,
    // whose safe area has a bottom inset; screens here have no safe-area insets.
    m_left = 10;

    m_tableView = std::make_shared<TableView>();
    m_tableView->setRowHeight(DVCouponsCell::kHeight);
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_tableView->registerClass<DVCouponsCell>(DVCouponsCell::kIdentifier);
    // The 50-point bottom inset lets the last row scroll up from under the footer link, which
    // overlaps the table's bottom.
    m_tableView->setContentInset(EdgeInsets{0, 0, kFooterHeight, 0});
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    for (const auto& part :
         std::initializer_list<ViewPtr>{m_titleL, m_closeBtn, m_tableView, m_emptyL, m_boxBtn}) {
        m_couponsView->addSubview(part);
    }
    // Layout is done once, from the view's bounds at this point.
    layoutPanel();
    loadData();
}

void DVCouponsVC::layoutPanel() {
    const Size size = view().bounds().size;
    // Example: a 375 x 667 view gives a 355 x 487 panel at (10, 90). The close button sits at x
    // 295, and the table fills y 48 to 487 under the footer at 437. The empty label covers the 389
    // points between header and footer.
    const double width = std::max(0.0, size.width - 2 * m_left);
    const double height = std::max(0.0, size.height - 2 * kPanelTop);
    m_couponsView->setFrame(Rect(m_left, kPanelTop, width, height));
    m_titleL->setFrame(Rect(0, 0, width, kCouponsVCHeaderHeight));
    m_closeBtn->setFrame(Rect(width - 60, 0, 60, kCouponsVCHeaderHeight));
    m_tableView->setFrame(
        Rect(0, kCouponsVCHeaderHeight, width, std::max(0.0, height - kCouponsVCHeaderHeight)));
    m_boxBtn->setFrame(Rect(0, height - kFooterHeight, width, kFooterHeight));
    m_emptyL->setFrame(Rect(0, kCouponsVCHeaderHeight, width,
                            std::max(0.0, height - kCouponsVCHeaderHeight - kFooterHeight)));
}

void DVCouponsVC::loadData() {
    std::shared_ptr<ShareVale> session = DVRequest::store();
    Value request = Value::dictionary({});
    request.set("z", session->userName());
    request.set("b", session->appID());
    request.set("e", session->gameID());
    request.set("f", session->chanelid());
    request.set("mm", Value(m_money));
    // xiaohao_id is sent only when the session holds one, and always as text.
    if (!session->xiaohao_id.isAbsent()) {
        request.set("xiaohao_id", Value(session->xiaohao_id.description()));
    }
    // A pending request holds only a weak pointer, so it does not keep a dismissed controller
    // alive; a reply that arrives later is dropped.
    std::weak_ptr<DVCouponsVC> weak = std::static_pointer_cast<DVCouponsVC>(shared_from_this());
    DVRequest::postEncoded(
        DVPath::kPayCoupons, request,
        [weak](const Value& reply) {
            std::shared_ptr<DVCouponsVC> self = weak.lock();
            if (!self) {
                return;
            }
            // A list with any coupon of the wrong shape is shown as no list: an order made with a
            // half-read coupon would carry its damage.
            const auto coupons =
                !DVReply::isSuccess(reply, "code")
                    ? std::nullopt
                    : DVReply::readSuccess(reply, [](const oskit::ValueReader& members) {
                          std::vector<DVCouponsModel> list;
                          // A reply without a "data" list reads as an empty list, not as a
                          // failure.
                          for (const oskit::ValueReader& element :
                               members.objects("data").value_or(std::vector<oskit::ValueReader>())) {
                              list.push_back(DVCouponsModel::initWithDictionary(element));
                          }
                          return list;
                      });
            if (coupons) {
                // Coupons are appended, not put in place of earlier entries.
                self->m_dataSource.insert(self->m_dataSource.end(), coupons->begin(), coupons->end());
            }
            self->showList();
        },
        [weak](const oskit::net::HttpError&) {
            if (std::shared_ptr<DVCouponsVC> self = weak.lock()) {
                // A network failure still refreshes the view, so the empty-state label appears.
                self->showList();
            }
        });
}

void DVCouponsVC::showList() {
    m_tableView->reloadData();
    // The empty label shows exactly when there are no coupons, whether the request failed, the
    // reply was rejected or the list was empty.
    m_emptyL->setHidden(!m_dataSource.empty());
}

TableViewCellPtr DVCouponsVC::cellForRow(TableView& tableView, IndexPath indexPath) {
    // The static cast relies on viewDidLoad registering DVCouponsCell under this identifier.
    auto cell = std::static_pointer_cast<DVCouponsCell>(
        tableView.dequeueReusableCell(DVCouponsCell::kIdentifier, indexPath));
    cell->setModel(m_dataSource.at(static_cast<std::size_t>(indexPath.row)));
    std::weak_ptr<DVCouponsVC> weak = std::static_pointer_cast<DVCouponsVC>(shared_from_this());
    // The cell holds the controller only weakly, so a cell kept by this controller's table does
    // not keep the controller alive. With no m_couponsBlock set, tapping the use button does
    // nothing and the panel stays open.
    cell->setCouponsBlock([weak](const DVCouponsModel& model) {
        std::shared_ptr<DVCouponsVC> self = weak.lock();
        if (!self || !self->m_couponsBlock) {
            return;
        }
        self->m_couponsBlock(model);
        self->dismiss(true);
    });
    return cell;
}

void DVCouponsVC::doCancel(Control&) {
    dismiss(true);
}

void DVCouponsVC::goToGameBox(Control&) {
    const Value address = DVRequest::store()->iosWapBoxUrl;
    // Only a non-empty string address is opened; the panel closes either way.
    if (address.isString() && !address.string().empty()) {
        oskit::UrlOpener::shared().openURL(address.string());
    }
    dismiss(true);
}
