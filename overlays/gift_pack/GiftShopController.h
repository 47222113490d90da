#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "oskit/foundation/Value.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/TableView.h"
#include "oskit/ui/ViewController.h"
#include "overlays/gift_pack/GiftOrderResults.h"
#include "overlays/gift_pack/GroupCell.h"
#include "overlays/gift_pack/GroupModel.h"
#include "overlays/gift_pack/ItemPicker.h"
#include "overlays/gift_pack/PopDialogDelegate.h"
#include "overlays/gift_pack/RewardPopup.h"
#include "overlays/gift_pack/XglbCellTableViewCell.h"

// What both forms of the gift-pack shop do alike: the three server tabs (time-limited packs with
// three chosen items each, the sponsorship pack, purchase-limited packs) and their requests, the
// chest's free gift and the reward pop-up, the item choice, the purchases and the hold on payment
// results (every one while open; once closed only those of its own orders, once each). A form
// adds its views and says how it shows a tab's reply, tells the player and acts on a payment
// result. Main thread only; the shop must be owned by a shared_ptr.
class GiftShopController : public oskit::ui::ViewController,
                           public GroupCellDelegate,
                           public XglbCellTableViewCellDelegate,
                           public PopDialogDelegate {
public:
    static constexpr const char* kBought = "购买成功，请到邮件查收！";
    static constexpr const char* kEmptySlot = "道具";
    // The sponsorship button's states.
    enum ZzlbState : std::int32_t { kBuy = 1, kClaimed = 2, kClaim = 3 };
    // The tabs the server fills, numbered as both forms number their tabs.
    enum ServerTab : std::int32_t { kTimeLimitedTab = 1, kSponsorshipTab = 2, kPurchaseLimitedTab = 3 };

    ~GiftShopController() override;

    // One row of the sponsorship button's table: the first row matching the pack's isbuy and
    // isreceive (-1 matches any) sets the button; a pair no row matches leaves it as it is.
    struct SponsorshipRow {
        std::int32_t isbuy, isreceive;
        const char* title;
        bool enabled;
        ZzlbState state;
    };
    // What a form fixes once: how many tabs it has, what it tells the player, its button table.
    struct Form {
        std::int32_t tabs;
        const char* noMoreItems;
        const char* chooseThree;
        std::span<const SponsorshipRow> sponsorship;
    };

    // --- chest, reward pop-up, payment results, closing
    // The chest: claims the current tab's free gift.
    void rightgiftOnclick();
    void receiveFreeGift(std::int32_t acttype);
    void toPop(std::int32_t type);
    // The reward pop-up closed: the current tab asks the server again.
    void poptransferData(const std::string& text) override;
    virtual void creatOrderCallBack(const oskit::Value& userInfo) = 0;
    // The close image: dismisses everything from the root of the presenting chain.
    void choseImage();

    // --- choice and purchases
    void showSelectMenu(GroupCell& cell, std::int32_t goodsid, std::int64_t row, std::int64_t column,
                        std::int64_t column_01_id, std::int64_t column_02_id, std::int64_t column_03_id) override;
    void invoiceRecordsListCellBtnClick(oskit::ui::Button& button, const std::string& lable01,
                                        const std::string& lable02, const std::string& lable03,
                                        const std::string& subids, const std::string& goodsid,
                                        const std::string& amount) override;
    // The sponsorship button: buys, or claims a bought pack.
    void zzlbOnclick();
    void getzzlbDatalingqu();
    void xglbBuyItemClick(const std::string& activityId, const std::string& goodsid,
                          const std::string& aomunt) override;

    // --- state
    std::int32_t title_itempost() const { return m_tab; }
    std::int32_t hasgift() const { return m_hasgift; }
    std::int32_t zzlb_is_pay() const { return m_zzlbIsPay; }
    std::int32_t itempost() const { return m_itempost; }
    const oskit::Value& xslb_activity_id() const { return m_xslbActivityId; }
    const oskit::Value& zz_lb_activityid() const { return m_zzActivityId; }
    const oskit::Value& zzlb_goodsid_pay() const { return m_zzGoodsId; }
    const oskit::Value& zz_price() const { return m_zzPrice; }
    const std::vector<GroupModel>& xslbdataArray() const { return m_xslbData; }
    const std::vector<oskit::Value>& xslbItemdataArray() const { return m_xslbItems; }
    const std::vector<oskit::Value>& listData() const { return m_listData; }
    const std::vector<oskit::Value>& zzlbItemdataArray() const { return m_zzlbItems; }
    const std::vector<oskit::Value>& xglbmdataArray() const { return m_xglbData; }
    const oskit::Value& PopDateArray() const { return m_popData; }
    // Whether the shop still hears payment results.
    bool isObservingOrders() const { return m_orders.isObserving(); }

protected:
    static constexpr double kTimeLimitedRowHeight = 110;
    static constexpr double kPurchaseLimitedRowHeight = 140;

    explicit GiftShopController(Form form);

    // Starts hearing payment results.
    void viewDidLoad() override;

    // Switches the shown views to `tab` and sends its request.
    void openTab(std::int32_t tab);
    // Sends server tab `tab`'s request; its reply is kept, then shown by the form.
    void loadTab(ServerTab tab);
    // Posts `body` to `path`; `success` runs for a reply whose code is "1", on a shop that still lives.
    void request(const char* path, const oskit::Value& body,
                 std::function<void(GiftShopController&, const oskit::Value&)> success,
                 std::function<void(GiftShopController&, const std::string&)> refused = {});
    // `chest` shows whether a free gift waits.
    void showChest(oskit::ui::ImageView& chest) const;
    // Fills the slot the picker was opened for with `model`, in the row at `index`.
    void fillSlot(const GroupModel& model, std::int64_t index);
    // What a time-limited pack row does with a pick: its pack takes the item, the table reloads.
    GroupCell::SelectBlock slotChoice(std::size_t row);
    // Fills a purchase-limited pack row from the pack at `row`.
    void fillPackRow(XglbCellTableViewCell& cell, std::size_t row);
    void presentDialog(const std::shared_ptr<oskit::ui::ViewController>& dialog);
    static void toast(const std::string& text);
    // Closes the shop; it keeps hearing payment results only while an order of its own is paid.
    void close();

    // --- what each form does its own way
    virtual void showTab(std::int32_t tab) = 0;
    // Server tab `tab`'s reply was kept: the form shows its title, intro, chest and list.
    virtual void showTabReply(ServerTab tab, const oskit::Value& title, const oskit::Value& intro) = 0;
    // The server refused tab `tab`'s request.
    virtual void tabRefused(ServerTab) {}
    // Tab `tab`'s request failed (no reply of the server's own); the player is told after this.
    virtual void tabFailed(ServerTab) {}
    virtual oskit::ui::Button& sponsorshipButton() = 0;
    virtual oskit::ui::TableView& packTable() = 0;
    virtual void tell(const std::string& text) = 0;
    // A new picker, its delegate set to this shop.
    virtual std::shared_ptr<ItemPicker> makePicker() = 0;
    virtual std::shared_ptr<RewardPopup> makeRewardPopup() = 0;

    std::int32_t m_tab = kTimeLimitedTab;
    std::int32_t m_hasgift = 0;
    std::int32_t m_zzlbIsPay = 0;
    // The sponsorship's order is on its way (until its reply or its failure).
    bool m_sponsorOrdering = false;
    std::int32_t m_itempost = 0;
    oskit::Value m_xslbActivityId;
    std::vector<GroupModel> m_xslbData;
    std::vector<oskit::Value> m_xslbItems;
    std::vector<oskit::Value> m_listData;
    oskit::Value m_zzActivityId;
    oskit::Value m_zzGoodsId;
    oskit::Value m_zzPrice;
    std::vector<oskit::Value> m_zzlbItems;
    std::vector<oskit::Value> m_xglbData;
    oskit::Value m_popData;
    GiftOrderResults m_orders;

    // This shop as `T`: its own class or one of the interfaces it answers to.
    template <class T>
    std::shared_ptr<T> selfAs() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }
    // A new picker of class `Picker` that hands its pick to this shop.
    template <class Picker>
    std::shared_ptr<ItemPicker> newPicker() {
        auto picker = std::make_shared<Picker>();
        picker->setDelegate(selfAs<typename Picker::Delegate>());
        return picker;
    }

private:
    // The sponsorship button from the first pack of "rootlist" (none: disabled).
    void showSponsorship(const std::vector<oskit::Value>& packs);
    // Orders through Biz; `paid` runs on the reply (the shop may be closed by then).
    void order(const oskit::Value& activity, const oskit::Value& goods, const oskit::Value& amount,
               const std::string& subids, std::function<void(GiftShopController&, const oskit::Value&)> paid,
               std::function<void(GiftShopController&)> refused = {});

    Form m_form;
};
