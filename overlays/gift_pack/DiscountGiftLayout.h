#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "oskit/foundation/Value.h"
#include "oskit/ui/CollectionView.h"
#include "oskit/ui/TableView.h"
#include "overlays/gift_pack/DiscountGiftLayoutViews.h"
#include "overlays/gift_pack/GiftShopController.h"
#include "overlays/gift_pack/GroupLandseCellTableViewCell.h"
#include "overlays/gift_pack/PopLandesDialog.h"
#include "overlays/gift_pack/XglbLandesCell.h"
#include "overlays/gift_pack/XslbAdditemLandes.h"

// The gift-pack shop in landscape: time-limited packs with three chosen items each, the sponsorship
// pack and purchase-limited packs, a chest that claims the current tab's free gift and a close
// mark. It sends what the portrait shop sends; it tells the player of an incomplete pack, an empty
// picker and a failed payment with toasts, and claims a sponsorship as soon as its payment is
// reported. Payment results reach it as they reach the portrait shop: every one while open, once
// closed only those of its own orders, once each. Main thread only; owned by a shared_ptr.
class DiscountGiftLayout : public GiftShopController,
                           public oskit::ui::TableViewDataSource,
                           public oskit::ui::TableViewDelegate,
                           public oskit::ui::CollectionViewDataSource,
                           public oskit::ui::CollectionViewDelegate,
                           public XslbAdditemLandesDelegate {
public:
    static constexpr const char* kPaymentFailed = "玩家充值失败";
    static constexpr const char* kNoMoreItems = "没有更多可选道具！";
    static constexpr const char* kChooseThree = "必须选择三个道具！";

    DiscountGiftLayout();
    ~DiscountGiftLayout() override;

    // --- tabs; each handler sends its tab's request, also when it is current.
    void XslbBtn_onclick() { openTab(kTimeLimitedTab); }
    void ZzlbBtn_onclick() { openTab(kSponsorshipTab); }
    void XglbBtn_onclick() { openTab(kPurchaseLimitedTab); }
    void getHttpData() { loadTab(kTimeLimitedTab); }
    void getDataZzlb() { loadTab(kSponsorshipTab); }
    void getdataxglb() { loadTab(kPurchaseLimitedTab); }
    // The chest claims the current tab's free gift (types 1, 2, 10), whatever it shows. A payment
    // result: a failure and a bought pack are toasted, a paid sponsorship claimed.
    void creatOrderCallBack(const oskit::Value& userInfo) override;

    // The picker's pick fills its slot.
    void transferData(const GroupModel& model, std::int64_t index) override { fillSlot(model, index); }

    // --- lists
    int numberOfRows(oskit::ui::TableView& tableView, int section) override;
    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& tableView, oskit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRow(oskit::ui::TableView& tableView, oskit::ui::IndexPath) override;
    int numberOfItems(oskit::ui::CollectionView&, int section) override;
    oskit::ui::CollectionViewCellPtr cellForItem(oskit::ui::CollectionView& view,
                                                 oskit::ui::IndexPath indexPath) override;
    std::optional<oskit::ui::Size> sizeForItem(oskit::ui::CollectionView&, oskit::ui::IndexPath) override;

    XglbLandesCell* mxglbCell() const { return m_lastXglbCell.lock().get(); }

    // The views.
    const DiscountGiftLayoutViews& views() const { return m_views; }

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<DiscountGiftLayout> self() { return selfAs<DiscountGiftLayout>(); }
    void isButtonOnliction();
    void showTab(std::int32_t tab) override;
    void showTabReply(ServerTab tab, const oskit::Value& title, const oskit::Value& intro) override;
    oskit::ui::Button& sponsorshipButton() override { return m_views.ZzlbLqBtn(); }
    oskit::ui::TableView& packTable() override { return m_views.xslbTableView(); }
    // Toasts.
    void tell(const std::string& text) override { toast(text); }
    std::shared_ptr<ItemPicker> makePicker() override { return newPicker<XslbAdditemLandes>(); }
    std::shared_ptr<RewardPopup> makeRewardPopup() override { return std::make_shared<PopLandesDialog>(); }

    DiscountGiftLayoutViews m_views;
    std::weak_ptr<XglbLandesCell> m_lastXglbCell;
};
