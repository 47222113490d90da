/*
 * Shows the server's amount for an unlimited-recharge tap window. viewDidLoad lays out a plate, a
 * close mark and an amount label from the screen size, then calls getData. getData posts the
 * activity and tap fields, which the setters must have filled before the view loads. A successful
 * reply writes the amount into the label and tells the shop.
 */
#include "overlays/gift_pack/GetPropsViewController.h"

#include "oskit/foundation/Log.h"
#include "oskit/ui/Screen.h"
#include "overlays/gift_pack/GiftCellViews.h"
#include "overlays/gift_pack/GiftPaths.h"
#include "overlays/gift_pack/WxscDialogViews.h"
#include "overlays/gift_pack/WxscRequest.h"

using oskit::Value;
using oskit::ui::Rect;

namespace {
// The report carries a fixed online time, not the counter.
constexpr std::int32_t kReportOnlineTime = 111;
}  // namespace

void GetPropsViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    const oskit::ui::Size screen = oskit::ui::Screen::main().size();
    const double W = screen.width;
    const double H = screen.height;
    // The plate sits 20 in from each side and is half the screen tall, starting 10 below the
    // quarter mark: at 103.75 on a 375-point screen.
    m_rootView = GiftCellViews::plate(Rect(20, H / 4 + 10, W - 40, H / 2), "gm_store_wxsc_dialog_bg");
    m_rootBackImg = WxscDialogViews::closeMark(Rect(W - 70, H / 4 + 10, 30, 30), "gm_store_wxsc_dialog_close",
                                               [this] { chose_item_Image(); });
    m_amount = GiftCellViews::label(Rect(50, H / 4 + 30, W - 100, 20), oskit::text::Font::named("Helvetica-Bold", 22),
                                    oskit::ui::Color::white(), oskit::ui::TextAlignment::Center);
    view().addSubview(m_rootView);
    view().addSubview(m_rootBackImg);
    m_rootView->addSubview(m_amount);
    // This runs after the label exists, since the reply writes into it.
    getData();
}

void GetPropsViewController::getData() {
    Value body = WxscRequest::roleBody();
    body.set("online_time", kReportOnlineTime);
    body.set("activity_id", m_activityId);
    body.set("click_id", m_clickId);
    body.set("click_num", m_clickNum);
    // The reply still reaches the shop when the player closed the dialog first.
    auto self = std::static_pointer_cast<GetPropsViewController>(shared_from_this());
    WxscRequest::post(GiftPath::kUseInfinitePayClick, body, [self](const ServerReply& reply) {
        oskit::nsLogDebug("respontobject ===%s", reply.value().description().c_str());
        // A failed reply leaves the amount label empty and the shop unnotified.
        if (!reply.isSuccess()) {
            return;
        }
        self->m_amount->setText(reply.data()["display_goods_num"].description() + "元");
        WxscRequest::notifyShop("wxdclqdj");
    });
}

void GetPropsViewController::chose_item_Image() {
    dismiss(true);
}
