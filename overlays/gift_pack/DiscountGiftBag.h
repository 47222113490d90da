#pragma once

#include <array>
#include <cstdint>
#include <functional>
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
#include "overlays/gift_pack/CountDownViewController.h"
#include "overlays/gift_pack/GiftShopController.h"
#include "overlays/gift_pack/HWProgressView.h"
#include "overlays/gift_pack/PopDialog.h"
#include "overlays/gift_pack/XslbAdditemPopViewController.h"

// The gift-pack shop in portrait: four tabs (time-limited packs with three chosen items each, the
// sponsorship pack, purchase-limited packs, unlimited recharge), a chest that claims the current
// tab's free gift and a close image. Each tab fills itself from the operator's server; orders go
// through Biz. While open the shop reacts to every payment result; once closed it stops observing,
// unless it placed an order: then it handles that order's result once (or gives up after
// kOrderResultTimeout) and lets go. The recharge tab's tap game runs once per shop; its timers keep
// the shop alive until the game's result is shown, also after the shop closed. Main thread only;
// the shop must be owned by a shared_ptr.
class DiscountGiftBag : public GiftShopController,
                        public oskit::ui::TableViewDataSource,
                        public oskit::ui::TableViewDelegate,
                        public oskit::ui::CollectionViewDataSource,
                        public oskit::ui::CollectionViewDelegate,
                        public XslbAdditemPopViewDelegate,
                        public CountDownDelegate {
public:
    static constexpr const char* kNoMoreItems = "没有更多可选道具";
    static constexpr const char* kChooseThree = "必须选择三个道具";
    // How long a closed shop waits for its order's result.
    static constexpr double kOrderResultTimeout = GiftOrderResults::kTimeout;

    DiscountGiftBag();
    ~DiscountGiftBag() override;

    // --- tabs; each handler sends its tab's request, also when it is current.
    void xslbBtnOnclick();
    void zzlbBtnOnclick();
    void xglbBtnOnclick();
    void wxscBtnOnclick();
    void getXshdData() { loadTab(kTimeLimitedTab); }
    void getdatazzlb() { loadTab(kSponsorshipTab); }
    void getdataxglb() { loadTab(kPurchaseLimitedTab); }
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

    // The chest claims the current tab's free gift (types 1, 2, 10, 11). The reward pop-up's
    // close reloads the current tab, the recharge tab too.
    void poptransferData(const std::string& text) override;
    // A payment result: a bought pack is told and its tab reloaded; failures show nothing.
    void creatOrderCallBack(const oskit::Value& userInfo) override;
    void showAlertControllerWithMessage(const std::string& message);

    // The picker's pick fills its slot.
    void transferData(const GroupModel& model, std::int64_t index) override { fillSlot(model, index); }

    // --- lists
    int numberOfRows(oskit::ui::TableView&, int section) override;
    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& tableView, oskit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRow(oskit::ui::TableView&, oskit::ui::IndexPath) override;
    void didSelectRow(oskit::ui::TableView&, oskit::ui::IndexPath indexPath) override;
    int numberOfItems(oskit::ui::CollectionView&, int section) override;
    oskit::ui::CollectionViewCellPtr cellForItem(oskit::ui::CollectionView& view,
                                                 oskit::ui::IndexPath indexPath) override;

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
    std::shared_ptr<DiscountGiftBag> self() { return selfAs<DiscountGiftBag>(); }
    // The build: every view at the frames of the screen's set, in its order; it wires nothing.
    void addlabel();
    // The views' taps and buttons to this controller's handlers.
    void wireTaps();
    void buildTabBar(double width);
    // Switches the shown views to `tab` (1 to 4).
    void showTab(std::int32_t tab) override;
    void showTabReply(ServerTab tab, const oskit::Value& title, const oskit::Value& intro) override;
    // A refused reply hides the chest (and tab 3's list).
    void tabRefused(ServerTab tab) override;
    // A failed one shows an empty tab: what a refused reply hides, and no title or intro.
    void tabFailed(ServerTab tab) override;
    oskit::ui::Button& sponsorshipButton() override { return *m_buy; }
    oskit::ui::TableView& packTable() override { return *m_table; }
    // Alerts.
    void tell(const std::string& text) override { showAlertControllerWithMessage(text); }
    std::shared_ptr<ItemPicker> makePicker() override { return newPicker<XslbAdditemPopViewController>(); }
    std::shared_ptr<RewardPopup> makeRewardPopup() override { return std::make_shared<PopDialog>(); }
    void applyChest();
    // The item tap after its cell's bounce: tiers without chances, else by the game's state.
    void routeTap();
    // The chances the counter shows.
    std::int32_t chances() const;
    // Ends the tap window: the result dialog gets the count.
    void endTapWindow();
    oskit::RunLoop& timerLoop() const;

    std::vector<oskit::Value> m_wxscData;
    oskit::Value m_activityId;
    std::string m_clickId;
    std::int32_t m_clicks = 0;
    std::int32_t m_wxdcPost = kGameIdle;
    // Each timer's block holds the shop until the timer ends.
    std::shared_ptr<oskit::Timer> m_countdownTimer;
    std::shared_ptr<oskit::Timer> m_tapTimer;
    std::optional<oskit::NotificationCenter::Observation> m_wxscObservation;

    oskit::ui::ImagePtr m_image;
    oskit::ui::ImagePtr m_imagetow;
    std::shared_ptr<oskit::ui::StackView> m_containerView;
    std::array<Tab, 4> m_tabs;
    std::shared_ptr<oskit::ui::View> m_background;
    std::shared_ptr<oskit::ui::Label> m_title;
    std::shared_ptr<oskit::ui::Label> m_intro;
    double m_introWidth = 0;  // the intro's width beside no counter box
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
