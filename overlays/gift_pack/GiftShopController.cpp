/*
 * Implements what both shop forms share. viewDidLoad sets m_orders to pass each payment result it
 * lets through to the form's creatOrderCallBack while the shop lives. loadTab posts a server tab's
 * request from a static table and, on success, keeps the reply's parts, sets the chest state, then
 * lets the form show title and intro. The chest claims the current tab's free gift and shows the
 * reward pop-up, whose closing reloads the tab. close hands m_orders the wait for paid orders
 * before dismissing.
 */
#include "overlays/gift_pack/GiftShopController.h"

#include <algorithm>
#include <utility>

#include "oskit/ui/Toast.h"
#include "oskit/ui/Window.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/GiftPaths.h"
#include "overlays/gift_pack/GiftRequests.h"
#include "overlays/gift_pack/GiftShopDialogs.h"
#include "overlays/gift_pack/XglbModel.h"

using oskit::Value;
using GiftRequests::arrayOf;

GiftShopController::GiftShopController(Form form) : m_form(form) {}

GiftShopController::~GiftShopController() = default;

void GiftShopController::viewDidLoad() {
    ViewController::viewDidLoad();
    // selfAs relies on shared_from_this, so the shop must already be owned by a shared_ptr when
    // its view loads.
    std::weak_ptr<GiftShopController> weak = selfAs<GiftShopController>();
    // Captured weakly so the observation does not keep the shop alive; a result after the shop is
    // gone is dropped.
    m_orders.observe(weak, [weak](const Value& userInfo) {
        if (auto shop = weak.lock()) {
            shop->creatOrderCallBack(userInfo);
        }
    });
}

// --- tabs

void GiftShopController::request(const char* path, const Value& body,
                                 std::function<void(GiftShopController&, const Value&)> success,
                                 std::function<void(GiftShopController&, const std::string&)> refused) {
    // No failed handler is passed, so transport failures of these requests are only logged, never
    // told to the player.
    GiftRequests::post<GiftShopController>(selfAs<GiftShopController>(), path, body, std::move(success), std::move(refused));
}

void GiftShopController::openTab(std::int32_t tab) {
    showTab(tab);
    // loadTab indexes its table by tab minus 1, so only tabs 1 to 3 map to a server source.
    loadTab(static_cast<ServerTab>(tab));
}

void GiftShopController::loadTab(ServerTab tab) {
    // Each server tab: where it is asked, its activity type, where its reply keeps title and chest
    // state, and what else the shop keeps of the reply.
    using Keep = void (*)(GiftShopController&, const Value&);
    // Static, so the success handler's reference to its entry still holds when the reply arrives
    // after loadTab has returned.
    static const struct {
        const char* path;
        std::int32_t acttype;
        const char* titleKey;
        const char* giftKey;
        Keep keep;
    } kSources[] = {
        {GiftPath::kTimeActInfo, 1, "headtitle", "hasgift",
         [](GiftShopController& shop, const Value& data) {
             shop.m_xslbActivityId = data["activityid"];
             shop.m_xslbData.clear();
             for (const Value& pack : arrayOf(data["rootlist"])) {
                 shop.m_xslbData.push_back(GroupModel::groupModelWithDict(pack));
             }
             // The items stay raw; they are the candidates the slot picker draws from.
             shop.m_xslbItems = arrayOf(data["sublist"]);
         }},
        {GiftPath::kSponsorActInfo, 2, "headtitle", "hasgift",
         [](GiftShopController& shop, const Value& data) {
             shop.m_zzActivityId = data["activityid"];
             shop.m_zzlbItems = arrayOf(data["sublist"]);
             shop.showSponsorship(arrayOf(data["rootlist"]));
         }},
        {GiftPath::kPurchaseLimitActList, 10, "name", "is_receive",
         [](GiftShopController& shop, const Value& data) { shop.m_xglbData = arrayOf(data["activity_list"]); }},
    };
    // Tabs number from 1: kSponsorshipTab (2) takes entry 1, the sponsorship source with acttype
    // 2.
    const auto& source = kSources[static_cast<std::size_t>(tab - kTimeLimitedTab)];
    GiftRequests::load<GiftShopController>(
        selfAs<GiftShopController>(), source.path, GiftRequests::tabBody(source.acttype),
        [&source, tab](GiftShopController& shop, const Value& data) {
            source.keep(shop, data);
            // The chest state comes from "hasgift", or "is_receive" for the purchase-limited tab.
            shop.m_hasgift = data[source.giftKey].intValue();
            // Called after keep, so the form shows lists already replaced by this reply.
            shop.showTabReply(tab, data[source.titleKey], data["intro"]);
        },
        [tab](GiftShopController& shop, const std::string&) { shop.tabRefused(tab); },
        [tab](GiftShopController& shop, const char* text) {
            // tabFailed runs before tell, as the form's hook promises.
            shop.tabFailed(tab);
            shop.tell(text);
        });
}

void GiftShopController::fillPackRow(XglbCellTableViewCell& cell, std::size_t row) {
    // Cells are reused, so the horizontal offset of a previous pack is reset first.
    cell.setCollectionViewOffsetX(0);
    // row must be below m_xglbData's size; nothing here checks it.
    cell.setXglbmodel(XglbModel::XglbWithDict(m_xglbData[row]));
    cell.setDelegate(selfAs<XglbCellTableViewCellDelegate>());
    cell.setItemmodel(m_xglbData[row]["goods_list"]);
}

void GiftShopController::showChest(oskit::ui::ImageView& chest) const {
    // Only a value of 1 shows the waiting chest with clipping; 0 or any other value shows the
    // plain box.
    const bool waiting = m_hasgift == 1;
    chest.setImage(GiftBundle::picture(waiting ? "gm_store_box" : "gm_store_box1"));
    chest.setClipsToBounds(waiting);
}

void GiftShopController::showSponsorship(const std::vector<Value>& packs) {
    oskit::ui::Button& button = sponsorshipButton();
    if (packs.empty()) {
        // No pack to buy or claim: the button stays but takes no taps.
        button.setEnabled(false);
        // 0 matches none of the ZzlbState values, so the button's state reads as unset.
        m_zzlbIsPay = 0;
        return;
    }
    const Value& pack = packs.front();
    const std::int32_t isbuy = pack["isbuy"].intValue();
    const std::int32_t isreceive = pack["isreceive"].intValue();
    m_zzGoodsId = pack["goodsid"];
    m_zzPrice = pack["price"];
    // Rows are tried in order: for isbuy 1 and isreceive 0, a row {-1, 0} matches before a later
    // {1, 0}.
    for (const SponsorshipRow& row : m_form.sponsorship) {
        if ((row.isbuy == -1 || row.isbuy == isbuy) && row.isreceive == isreceive) {
            button.setTitle(row.title);
            button.setEnabled(row.enabled);
            m_zzlbIsPay = row.state;
            return;
        }
    }
}

// --- chest, reward pop-up, toasts, closing

void GiftShopController::rightgiftOnclick() {
    // The free gift's activity type of each tab, the unlimited-recharge tab's last.
    static constexpr std::int32_t kTypes[] = {1, 2, 10, 11};
    // The form's tab count is held to 1..4 and the current tab to 1..count; with 3 tabs and m_tab
    // 4, index 2 sends acttype 10.
    const std::int32_t tabs = std::clamp(m_form.tabs, 1, static_cast<std::int32_t>(std::size(kTypes)));
    receiveFreeGift(kTypes[static_cast<std::size_t>(std::clamp(m_tab, 1, tabs) - 1)]);
}

void GiftShopController::receiveFreeGift(std::int32_t acttype) {
    request(
        GiftPath::kReceiveFreeGift, GiftRequests::freeGiftBody(acttype),
        [](GiftShopController& shop, const Value& data) {
            // Kept for toPop, which hands it to the pop-up as the goods to show.
            shop.m_popData = data["goodslist"];
            shop.toPop(1);
        },
        // A chest already claimed, say: the player hears the server's reason.
        [](GiftShopController& shop, const std::string& reason) { shop.tell(reason); });
}

void GiftShopController::presentDialog(const std::shared_ptr<oskit::ui::ViewController>& dialog) {
    GiftShopDialogs::presentOverTop(dialog);
}

void GiftShopController::toPop(std::int32_t type) {
    // The shop is the pop-up's delegate, so its closing reaches poptransferData.
    GiftShopDialogs::showGoods(makeRewardPopup(), type, m_popData, selfAs<PopDialogDelegate>());
}

void GiftShopController::poptransferData(const std::string&) {
    // Any tab other than 1 or 2, the unlimited-recharge tab included, reloads the purchase-limited
    // tab.
    switch (m_tab) {
    case kTimeLimitedTab: loadTab(kTimeLimitedTab); break;
    case kSponsorshipTab: loadTab(kSponsorshipTab); break;
    default: loadTab(kPurchaseLimitedTab); break;
    }
}

void GiftShopController::toast(const std::string& text) {
    // Without a key window no toast is shown.
    if (oskit::ui::Window* window = oskit::ui::Window::keyWindow()) {
        oskit::ui::Toast::show(*window, text, 1.0);
    }
}

void GiftShopController::choseImage() {
    close();
}

void GiftShopController::close() {
    // Closed before dismissal so m_orders can keep the shop alive for its paid orders' results, or
    // let go at once.
    m_orders.close();
    GiftShopDialogs::dismissFromRoot(*this);
}
