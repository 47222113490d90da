/*
 * Shows the unlimited-recharge tier dialog and drives its requests. viewDidLoad builds the panel
 * and asks for the online-time tiers. A tab title calls showTab and then fetchTiers for that tab,
 * and the reply fills m_tiers and reloads the table. Per-tier claims from the cells and the
 * claim-all button both go through claim(); when one succeeds, the tab on show at that moment is
 * fetched again. m_addOnclick is the state all of these share: it picks the key a claim sends and
 * decides whether a late tier reply is applied. Every reply closure holds a shared pointer from
 * self(), so the controller stays alive until its replies have run.
 */
#include "overlays/gift_pack/wxdcAddTimeViewController.h"

#include "oskit/foundation/Log.h"
#include "oskit/ui/GestureRecognizer.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/Toast.h"
#include "oskit/ui/Window.h"
#include "overlays/gift_pack/GiftCellViews.h"
#include "overlays/gift_pack/GiftPaths.h"
#include "overlays/gift_pack/WxscDialogViews.h"
#include "overlays/gift_pack/WxscRequest.h"
#include "shell/qy_sdk/timer.h"

using oskit::Value;
using oskit::ui::Rect;

namespace {

// How long a failed claim's server message stays on screen, in seconds.
constexpr double kToastSeconds = 1.0;

// The tap closure is moved into the label's recognizer, so each title carries its own action and
// needs nothing else to dispatch it.
std::shared_ptr<oskit::ui::Label> tabTitle(Rect frame, const std::string& text, std::function<void()> tap) {
    auto label = WxscDialogViews::title(frame, text);
    label->setUserInteractionEnabled(true);
    label->addGestureRecognizer(std::make_shared<oskit::ui::TapGestureRecognizer>(
        [tap = std::move(tap)](oskit::ui::GestureRecognizer&) { tap(); }));
    return label;
}

// The 2-point underline of a tab title; only the bar of the tab on show is left visible, and
// showTab keeps it that way.
std::shared_ptr<oskit::ui::View> tabBar(Rect frame, bool shown) {
    auto bar = std::make_shared<oskit::ui::Label>(frame);
    bar->setBackgroundColor(GiftCellViews::brown());
    bar->setHidden(!shown);
    return bar;
}

}  // namespace

// Valid only once the controller is owned by a std::shared_ptr; the request closures keep that
// pointer so a reply never runs on a freed dialog.
std::shared_ptr<wxdcAddTimeViewController> wxdcAddTimeViewController::self() {
    return std::static_pointer_cast<wxdcAddTimeViewController>(shared_from_this());
}

// m_time must be set before the first fetch, which reads the online minutes from it, and addview
// must run first because the reply reloads m_table.
void wxdcAddTimeViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    m_time = &timer::sharedInstance();
    addview();
    getZxhqdata();
}

// All sizes follow the main screen: D is the width less 20. On a 375 x 667 screen the panel lies
// at x 10, y 226.75 and is 355 wide and 253.5 tall.
void wxdcAddTimeViewController::addview() {
    const oskit::ui::Size screen = oskit::ui::Screen::main().size();
    const double H = screen.height;
    const double D = screen.width - 20;
    // Starts on the online tab so the first fetch and the visible bar agree.
    m_addOnclick = kOnlineTab;
    m_rootView = GiftCellViews::plate(Rect(10, H / 4 + 60, D, H / 2 - 80), "gm_store_dialog_common_bg");
    // The close mark goes on the controller's view, not the panel, so its frame is in screen
    // terms: 15 points below the panel's top, at its right end.
    m_rootBackImg = WxscDialogViews::closeMark(Rect(D - 40, H / 4 + 75, 40, 40), "gm_store_close",
                                               [this] { chose_item_Image(); });
    // The recharge title starts at D / 2 - 30 (147.5 on a 375-point screen) and the online title
    // at 30, both 30 down the panel.
    m_rechargeTitle = tabTitle(Rect(D / 2 - 30, 30, D / 2 - 10, 15), "充值获得", [this] { labelczhd(); });
    m_onlineTitle = tabTitle(Rect(30, 30, D / 2 - 10, 15), "在线获得", [this] { labelzxhd(); });
    // Each bar stays under its title's middle on any width (on a 375-point screen: x 85 and
    // D / 2 + 28).
    m_onlineBar = tabBar(Rect(D / 4 - 3.75, 48, 53, 2), true);
    m_rechargeBar = tabBar(Rect(D * 3 / 4 - 60.75, 48, 53, 2), false);

    // On a 667-point screen the list is 133.5 tall, starting 70 down the panel below the titles
    // and bars; the controller is its data source and delegate.
    m_table = std::make_shared<oskit::ui::TableView>(Rect(30, 70, D - 60, H / 2 - 200));
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->setSeparatorStyle(oskit::ui::TableView::SeparatorStyle::None);
    // Rows take no selection: a claim comes through the cell's delegate call, not through tapping
    // the row.
    m_table->setAllowsSelection(false);
    m_table->setTableFooterView(std::make_shared<oskit::ui::View>(Rect(0, 0, 0, 0)));
    m_table->setBackgroundColor(oskit::ui::Color::clear());
    // Registration must come before cellForRow dequeues cells under this identifier.
    m_table->registerClass<WxscLinkCell>(WxscLinkCell::kReuseIdentifier);

    // Half the panel's width and centred in it; on a 667-point screen its top is 213.5 down the
    // panel, so the 35-point button ends inside the 253.5-point panel.
    m_claimAll = WxscDialogViews::button(Rect(D / 4, H / 2 - 120, D / 2, 35), "一键领取", [this] { yjlqOnclick(); });

    // The titles, bars, table and button use the panel's own coordinates.
    m_rootView->addSubview(m_rechargeTitle);
    m_rootView->addSubview(m_onlineTitle);
    m_rootView->addSubview(m_onlineBar);
    m_rootView->addSubview(m_rechargeBar);
    m_rootView->addSubview(m_table);
    m_rootView->addSubview(m_claimAll);
    view().addSubview(m_rootView);
    view().addSubview(m_rootBackImg);
}

// m_addOnclick is set here, before any fetch goes out, because replies compare their tab against
// it; any tab other than the online one shows the recharge bar.
void wxdcAddTimeViewController::showTab(std::int32_t tab) {
    m_addOnclick = tab;
    m_onlineBar->setHidden(tab != kOnlineTab);
    m_rechargeBar->setHidden(tab == kOnlineTab);
}

// The bar switches at once, but the old rows stay until the new tier list arrives.
void wxdcAddTimeViewController::labelzxhd() {
    oskit::nsLogDebug("被点击了");
    showTab(kOnlineTab);
    getZxhqdata();
}

void wxdcAddTimeViewController::labelczhd() {
    showTab(kRechargeTab);
    getczhdData();
}

void wxdcAddTimeViewController::getZxhqdata() {
    fetchTiers(kOnlineTab);
}

void wxdcAddTimeViewController::getczhdData() {
    fetchTiers(kRechargeTab);
}

// Both tabs send the online minutes; only the path and the reply key differ. The reply is applied
// only if `tab` still shows.
void wxdcAddTimeViewController::fetchTiers(std::int32_t tab) {
    Value body = WxscRequest::roleBody();
    body.set("activity_id", m_activityId);
    body.set("online_time", WxscRequest::minutesOnline(*m_time));
    const bool online = tab == kOnlineTab;
    // The closure holds this pointer, keeping the dialog alive until the reply comes.
    auto dialog = self();
    WxscRequest::post(online ? GiftPath::kInfinitePayOnlineTime : GiftPath::kInfinitePayCumulativeAmount, body,
                      [dialog, tab, online](const ServerReply& reply) {
                          if (online) {
                              oskit::nsLogDebug("%s", reply.value().description().c_str());
                          }
                          // A failed fetch leaves the table and the stored total as they were,
                          // with no message.
                          if (!reply.isSuccess()) {
                              return;
                          }
                          if (!online) {
                              oskit::nsLogDebug("%s", reply.data().description().c_str());
                              // The total is the tab's own, whichever tab shows now.
                              dialog->m_sumAmount = std::to_string(reply.data()["sum_amount"].integerValue());
                          }
                          // A late list of the other tab would put its tiers' values under this
                          // tab's key at the next claim.
                          if (tab != dialog->m_addOnclick) {
                              oskit::nsLogDebug("wxdc: tier list of tab %d dropped, tab %d shows", tab,
                                                dialog->m_addOnclick);
                              return;
                          }
                          // A reply without an array under the tab's key empties the list, so the
                          // table shows no rows.
                          const Value& tiers = reply.data()[online ? "online_time" : "cumulative_amount"];
                          dialog->m_tiers = tiers.isArray() ? tiers.array() : std::vector<Value>();
                          dialog->m_table->reloadData();
                      });
}

// The number the cell reports is used as the tier's value on the tab on show, not as a row
// position.
void wxdcAddTimeViewController::wxscLinkCell(WxscLinkCell&, std::int64_t didSelectedAtIndex) {
    addClicknum(m_addOnclick, didSelectedAtIndex);
}

// Sends one click for one tier. Tab 2 with 500, for example, sends "cumulative_amount": "500".
// Failures are logged with "--++--" in front.
void wxdcAddTimeViewController::addClicknum(std::int32_t tab, std::int64_t cumulative) {
    Value body = WxscRequest::roleBody();
    body.set("click_num", 1);
    body.set("activity_id", m_activityId);
    body.set(tab == kOnlineTab ? "online_time" : "cumulative_amount", std::to_string(cumulative));
    claim(GiftPath::kAddInfinitePayClick, body, "--++--");
}

void wxdcAddTimeViewController::yjlqOnclick() {
    getalldata();
}

// The online tab claims with the live minute count; the recharge tab uses the total from the last
// recharge reply, or "0" if none has arrived.
void wxdcAddTimeViewController::getalldata() {
    Value body = WxscRequest::roleBody();
    body.set("activity_id", m_activityId);
    if (m_addOnclick == kOnlineTab) {
        body.set("online_time", WxscRequest::minutesOnline(*m_time));
    } else {
        body.set("cumulative_amount", m_sumAmount.empty() ? std::string("0") : m_sumAmount);
    }
    claim(GiftPath::kAddAllInfinitePayClick, body, "----");
}

// On success, the tab fetched again is the one on show when the reply arrives, not when the claim
// was sent. On failure, the toast shows only while the view is in a window, but the log line is
// always written.
void wxdcAddTimeViewController::claim(const char* path, const Value& body, const char* failureLog) {
    auto dialog = self();
    WxscRequest::post(path, body, [dialog, failureLog](const ServerReply& reply) {
        oskit::nsLogDebug("----%s", reply.value().description().c_str());
        if (reply.isSuccess()) {
            dialog->fetchTiers(dialog->m_addOnclick);
            WxscRequest::notifyShop("wxdc");
            return;
        }
        const std::string message = reply.msg().description();
        if (oskit::ui::Window* window = dialog->view().window()) {
            oskit::ui::Toast::show(*window, message, kToastSeconds);
        }
        oskit::nsLogText(failureLog + message);
    });
}

// Closes the dialog with animation.
void wxdcAddTimeViewController::chose_item_Image() {
    dismiss(true);
}

// Every section gets the same count; the tiers of the tab on show give one row each.
int wxdcAddTimeViewController::numberOfRows(oskit::ui::TableView&, int) {
    return static_cast<int>(m_tiers.size());
}

// A row past the end of m_tiers gets a model built from an empty Value. The delegate is set on
// every dequeue, so a reused cell always reports back to this controller.
oskit::ui::TableViewCellPtr wxdcAddTimeViewController::cellForRow(oskit::ui::TableView& table,
                                                                  oskit::ui::IndexPath indexPath) {
    auto cell = table.dequeueReusableCell(WxscLinkCell::kReuseIdentifier, indexPath);
    if (auto* row = dynamic_cast<WxscLinkCell*>(cell.get())) {
        const auto index = static_cast<std::size_t>(indexPath.row);
        row->setMdate(WxscAddLinkModel::WxscAddLinkDict(index < m_tiers.size() ? m_tiers[index] : Value()));
        row->setBackgroundColor(oskit::ui::Color::clear());
        row->setDelegate(self());
    }
    return cell;
}
