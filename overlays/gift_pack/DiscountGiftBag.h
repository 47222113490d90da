#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "oskit/dispatch/RunLoop.h"
#include "oskit/dispatch/Timer.h"
#include "oskit/foundation/NotificationCenter.h"
#include "oskit/foundation/Value.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/CollectionView.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/StackView.h"
#include "oskit/ui/TableView.h"
#include "oskit/ui/ViewController.h"
#include "overlays/gift_pack/GiftOrderResults.h"
#include "overlays/gift_pack/CountDownViewController.h"
#include "overlays/gift_pack/GroupCell.h"
#include "overlays/gift_pack/GroupModel.h"
#include "overlays/gift_pack/HWProgressView.h"
#include "overlays/gift_pack/PopDialogDelegate.h"
#include "overlays/gift_pack/XglbCellTableViewCell.h"
#include "overlays/gift_pack/XslbAdditemPopViewController.h"

// The gift-pack shop in portrait: four tabs (time-limited packs with three chosen items each, the
// sponsorship pack, purchase-limited packs, unlimited recharge), a chest that claims the current
// tab's free gift and a close image. Each tab fills itself from the operator's server; orders go
// through Biz. While open the shop reacts to every payment result; once closed it stops observing,
// unless it placed an order: then it handles that order's result once (or gives up after
// kOrderResultTimeout) and lets go. The recharge tab's tap game runs once per shop; its timers keep
// the shop alive until the game's result is shown, also after the shop closed. Main thread only;
// the shop must be owned by a shared_ptr.
class DiscountGiftBag : public oskit::ui::ViewController,
                        public oskit::ui::TableViewDataSource,
                        public oskit::ui::TableViewDelegate,
                        public oskit::ui::CollectionViewDataSource,
                        public oskit::ui::CollectionViewDelegate,
                        public GroupCellDelegate,
                        public XglbCellTableViewCellDelegate,
                        public XslbAdditemPopViewDelegate,
                        public PopDialogDelegate,
                        public CountDownDelegate {
public:
    static constexpr const char* kBought = "购买成功，请到邮件查收！";
    static constexpr const char* kNoMoreItems = "没有更多可选道具";
    static constexpr const char* kChooseThree = "必须选择三个道具";
    static constexpr const char* kEmptySlot = "道具";
    // How long a closed shop waits for its order's result.
    static constexpr double kOrderResultTimeout = GiftOrderResults::kTimeout;
    // The sponsorship button's states.
    enum ZzlbState : std::int32_t { kBuy = 1, kClaimed = 2, kClaim = 3 };

    DiscountGiftBag();
    ~DiscountGiftBag() override;

    // --- tabs; each handler sends its tab's request, also when it is current.
    void xslbBtnOnclick();
    void zzlbBtnOnclick();
    void xglbBtnOnclick();
    void wxscBtnOnclick();
    void getXshdData();
    void getdatazzlb();
    void getdataxglb();
    // --- the unlimited-recharge tab and its tap game
    // The tap game: 0 never started, 5 count-down running or over, 1 tap window open.
    enum WxdcPost : std::int32_t { kGameIdle = 0, kTapWindow = 1, kGameBusy = 5 };
    // Seconds the tap window stays open, and how far one tap moves the progress bar.
    static constexpr int kTapWindowSeconds = 5;
    static constexpr double kProgressPerTap = 0.02;
    void getdatawxsc();
    // Reloads the tab for the recharge dialogs' notifications ("wxdc", "wxdclqdj"), whatever tab is shown.
    void wxdcnotification(const oskit::Value& userInfo);
    void didSelectItem(oskit::ui::CollectionView& view, oskit::ui::IndexPath indexPath) override;
    void toCountDown();
    void countdownClick(int sender) override;
    void towxdc();
    void djs();
    void djs2();
    void bjbtn();
    std::int32_t mWxdcPost() const { return m_wxdcPost; }
    std::int32_t monclikc_num() const { return m_clicks; }
    const std::string& click_id() const { return m_clickId; }
    const oskit::Value& mActivity_id() const { return m_activityId; }
    const std::vector<oskit::Value>& wxscdataArray() const { return m_wxscData; }

    // The chest: claims the current tab's free gift (types 1, 2, 10, 11).
    void rightgiftOnclick();
    void receiveFreeGift(std::int32_t acttype);
    void toPop(std::int32_t type);
    void poptransferData(const std::string& text) override;
    void creatOrderCallBack(const oskit::Value& userInfo);
    // The close image: dismisses everything from the root of the presenting chain.
    void choseImage();
    void showAlertControllerWithMessage(const std::string& message);

    // --- choice and purchases
    void showSelectMenu(GroupCell& cell, std::int32_t goodsid, std::int64_t row, std::int64_t column,
                        std::int64_t column_01_id, std::int64_t column_02_id, std::int64_t column_03_id) override;
    void transferData(const GroupModel& model, std::int64_t index) override;
    void invoiceRecordsListCellBtnClick(oskit::ui::Button& button, const std::string& lable01,
                                        const std::string& lable02, const std::string& lable03,
                                        const std::string& subids, const std::string& goodsid,
                                        const std::string& amount) override;
    void zzlbOnclick();
    void getzzlbDatalingqu();
    void xglbBuyItemClick(const std::string& activityId, const std::string& goodsid,
                          const std::string& aomunt) override;

    // --- lists
    int numberOfRows(oskit::ui::TableView&, int section) override;
    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& tableView, oskit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRow(oskit::ui::TableView&, oskit::ui::IndexPath) override;
    void didSelectRow(oskit::ui::TableView&, oskit::ui::IndexPath indexPath) override;
    int numberOfItems(oskit::ui::CollectionView&, int section) override;
    oskit::ui::CollectionViewCellPtr cellForItem(oskit::ui::CollectionView& view,
                                                 oskit::ui::IndexPath indexPath) override;

    // --- state
    std::int32_t title_itempost() const { return m_tab; }
    std::int32_t hasgift() const { return m_hasgift; }
    std::int32_t zzlb_is_pay() const { return m_zzlbIsPay; }
    std::int32_t itempost() const { return m_itempost; }
    const std::vector<GroupModel>& xslbdataArray() const { return m_xslbData; }
    const std::vector<oskit::Value>& xslbItemdataArray() const { return m_xslbItems; }
    const std::vector<oskit::Value>& listData() const { return m_listData; }
    const std::vector<oskit::Value>& zzlbItemdataArray() const { return m_zzlbItems; }
    const std::vector<oskit::Value>& xglbmdataArray() const { return m_xglbData; }
    const oskit::Value& PopDateArray() const { return m_popData; }
    // Whether the shop still hears payment results.
    bool isObservingOrders() const { return m_orders.isObserving(); }

    // --- views
    oskit::ui::StackView& containerView() const { return *m_containerView; }
    oskit::ui::Button& tabButton(int tab) const { return *m_tabs.at(static_cast<std::size_t>(tab - 1)).button; }
    oskit::ui::View& tabView(int tab) const { return *m_tabs.at(static_cast<std::size_t>(tab - 1)).view; }
    oskit::ui::View& zklb_xglb_bj() const { return *m_background; }
    oskit::ui::Label& zklb_title_label() const { return *m_title; }
    oskit::ui::Label& xslb_info_label() const { return *m_intro; }
    oskit::ui::ImageView& mGiftRig() const { return *m_chest; }
    oskit::ui::TableView& mTableview() const { return *m_table; }
    oskit::ui::CollectionView& mCollectionView() const { return *m_grid; }
    oskit::ui::Button& zzlb_btn_pay() const { return *m_buy; }
    oskit::ui::View& wxsc_rig_view() const { return *m_counter; }
    oskit::ui::Label& wxsc_t_num() const { return *m_counterText; }
    // The counter's "+": the reward tiers.
    oskit::ui::ImageView& wxsc_rig_right_img() const { return *m_counterAdd; }
    oskit::ui::ImageView& djs_img() const { return *m_countdownDigit; }
    oskit::ui::ImageView& djs_bj_img() const { return *m_countdownBadge; }
    oskit::ui::View& progress_bj_view() const { return *m_track; }
    HWProgressView& progressView() const { return *m_progress; }
    oskit::ui::ImageView& zklb_back_Image() const { return *m_close; }

protected:
    void viewDidLoad() override;

private:
    struct Tab {
        std::shared_ptr<oskit::ui::View> view;
        std::shared_ptr<oskit::ui::Button> button;
        std::shared_ptr<oskit::ui::ImageView> dot;
    };
    std::shared_ptr<DiscountGiftBag> self();
    // The build: every view at the frames of the screen's set, the taps wired, tab 1's request.
    void addlabel();
    void buildTabBar(double width);
    // Switches the shown views to `tab` (1 to 4).
    void showTab(std::int32_t tab);
    void applyChest();
    // A tab reply's title, intro and chest state.
    void showHeading(const oskit::Value& title, const oskit::Value& intro, const oskit::Value& hasgift);
    // The sponsorship button from the first pack of "rootlist" (none: disabled).
    void showSponsorship(const std::vector<oskit::Value>& packs);
    // Posts `body` to `path`; `success` runs for a reply whose code is "1", on a shop that still lives.
    void request(const char* path, oskit::Value body, std::function<void(DiscountGiftBag&, const oskit::Value&)> success,
                 std::function<void(DiscountGiftBag&)> refused = {});
    // Adds the values PreservationData keeps under `keys` to `body`, each under its own key; one
    // never stored stays out.
    static void addStored(oskit::Value& body, std::initializer_list<const char*> keys);
    // A body with the stored "server_id".
    static oskit::Value serverBody();
    // The role fields every claim sends.
    static constexpr const char* kRoleKeys[] = {"role_id", "role_name", "role_balance", "role_level", "vip_level", "party_name"};
    void presentDialog(const std::shared_ptr<oskit::ui::ViewController>& dialog);
    // Orders through Biz; `paid` runs on the reply (the shop may be closed by then).
    void order(const oskit::Value& activity, const oskit::Value& goods, const oskit::Value& amount,
               const std::string& subids, std::function<void(DiscountGiftBag&, const oskit::Value&)> paid);
    // Closes the shop; it keeps hearing payment results only while an order of its own is paid.
    void close();
    // The item tap after its cell's bounce: tiers without chances, else by the game's state.
    void routeTap();
    // The chances the counter shows.
    std::int32_t chances() const;
    // Ends the tap window: the result dialog gets the count.
    void endTapWindow();
    oskit::RunLoop& timerLoop() const;

    std::int32_t m_tab = 1;
    std::int32_t m_hasgift = 0;
    std::int32_t m_zzlbIsPay = 0;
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
    std::vector<oskit::Value> m_wxscData;
    oskit::Value m_activityId;
    std::string m_clickId;
    std::int32_t m_clicks = 0;
    std::int32_t m_wxdcPost = kGameIdle;
    // Each timer's block holds the shop until the timer ends.
    std::shared_ptr<oskit::Timer> m_countdownTimer;
    std::shared_ptr<oskit::Timer> m_tapTimer;
    std::optional<oskit::NotificationCenter::Observation> m_wxscObservation;
    oskit::Value m_popData;

    GiftOrderResults m_orders;

    oskit::ui::ImagePtr m_image;
    oskit::ui::ImagePtr m_imagetow;
    std::shared_ptr<oskit::ui::StackView> m_containerView;
    std::array<Tab, 4> m_tabs;
    std::shared_ptr<oskit::ui::View> m_background;
    std::shared_ptr<oskit::ui::Label> m_title;
    std::shared_ptr<oskit::ui::Label> m_intro;
    std::shared_ptr<oskit::ui::ImageView> m_chest;
    std::shared_ptr<oskit::ui::TableView> m_table;
    std::shared_ptr<oskit::ui::CollectionView> m_grid;
    std::shared_ptr<oskit::ui::Button> m_buy;
    std::shared_ptr<oskit::ui::View> m_counter;
    std::shared_ptr<oskit::ui::ImageView> m_counterBackground;
    std::shared_ptr<oskit::ui::ImageView> m_counterLogo;
    std::shared_ptr<oskit::ui::ImageView> m_counterAdd;
    std::shared_ptr<oskit::ui::Label> m_counterText;
    std::shared_ptr<oskit::ui::ImageView> m_countdownDigit;
    std::shared_ptr<oskit::ui::ImageView> m_countdownBadge;
    std::shared_ptr<oskit::ui::View> m_track;
    std::shared_ptr<HWProgressView> m_progress;
    std::shared_ptr<oskit::ui::ImageView> m_close;
};
