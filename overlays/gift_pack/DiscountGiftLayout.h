#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "oskit/foundation/Value.h"
#include "oskit/ui/CollectionView.h"
#include "oskit/ui/TableView.h"
#include "oskit/ui/ViewController.h"
#include "overlays/gift_pack/DiscountGiftLayoutViews.h"
#include "overlays/gift_pack/GiftOrderResults.h"
#include "overlays/gift_pack/GroupLandseCellTableViewCell.h"
#include "overlays/gift_pack/GroupModel.h"
#include "overlays/gift_pack/PopDialogDelegate.h"
#include "overlays/gift_pack/XglbLandesCell.h"
#include "overlays/gift_pack/XslbAdditemLandes.h"

// The gift-pack shop in landscape: time-limited packs with three chosen items each, the sponsorship
// pack and purchase-limited packs, a chest that claims the current tab's free gift and a close
// mark. It sends what the portrait shop sends; it tells the player of an incomplete pack, an empty
// picker and a failed payment with toasts, and claims a sponsorship as soon as its payment is
// reported. Payment results reach it as they reach the portrait shop: every one while open, once
// closed only those of its own orders, once each. Main thread only; owned by a shared_ptr.
class DiscountGiftLayout : public oskit::ui::ViewController,
                           public oskit::ui::TableViewDataSource,
                           public oskit::ui::TableViewDelegate,
                           public oskit::ui::CollectionViewDataSource,
                           public oskit::ui::CollectionViewDelegate,
                           public GroupLandseCellTableDelegate,
                           public XglbLandesCellDelegate,
                           public XslbAdditemLandesDelegate,
                           public PopDialogDelegate {
public:
    static constexpr const char* kBought = "购买成功，请到邮件查收！";
    static constexpr const char* kPaymentFailed = "玩家充值失败";
    static constexpr const char* kNoMoreItems = "没有更多可选道具！";
    static constexpr const char* kChooseThree = "必须选择三个道具！";
    static constexpr const char* kEmptySlot = "道具";
    // The sponsorship button's states.
    enum ZzlbState : std::int32_t { kBuy = 1, kClaimed = 2, kClaim = 3 };

    DiscountGiftLayout();
    ~DiscountGiftLayout() override;

    // --- tabs; each handler sends its tab's request, also when it is current.
    void XslbBtn_onclick();
    void ZzlbBtn_onclick();
    void XglbBtn_onclick();
    void getHttpData();
    void getDataZzlb();
    void getdataxglb();
    // The chest: claims the current tab's free gift (types 1, 2, 10), whatever it shows.
    void rightgiftOnclick();
    void receiveFreeGift(std::int32_t acttype);
    void toPop(std::int32_t type);
    void poptransferData(const std::string& text) override;
    void creatOrderCallBack(const oskit::Value& userInfo);
    // The close mark: dismisses everything from the root of the presenting chain.
    void choseImage();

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
    int numberOfRows(oskit::ui::TableView& tableView, int section) override;
    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& tableView, oskit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRow(oskit::ui::TableView& tableView, oskit::ui::IndexPath) override;
    int numberOfItems(oskit::ui::CollectionView&, int section) override;
    oskit::ui::CollectionViewCellPtr cellForItem(oskit::ui::CollectionView& view,
                                                 oskit::ui::IndexPath indexPath) override;
    std::optional<oskit::ui::Size> sizeForItem(oskit::ui::CollectionView&, oskit::ui::IndexPath) override;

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
    XglbLandesCell* mxglbCell() const { return m_lastXglbCell.lock().get(); }
    // Whether the shop still hears payment results.
    bool isObservingOrders() const { return m_orders.isObserving(); }

    // The views.
    const DiscountGiftLayoutViews& views() const { return m_views; }

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<DiscountGiftLayout> self();
    void isButtonOnliction();
    void showTab(std::int32_t tab);
    void applyChest();
    // The sponsorship button from the first pack of "rootlist".
    void showSponsorship(const std::vector<oskit::Value>& packs);
    void request(const char* path, const oskit::Value& body,
                 std::function<void(DiscountGiftLayout&, const oskit::Value&)> success);
    void presentDialog(const std::shared_ptr<oskit::ui::ViewController>& dialog);
    void toast(const std::string& text);
    // Orders through Biz; `paid` runs on the reply (the shop may be closed by then).
    void order(const oskit::Value& activity, const oskit::Value& goods, const oskit::Value& amount,
               const std::string& subids, std::function<void(DiscountGiftLayout&, const oskit::Value&)> paid);
    // Closes the shop; it keeps hearing payment results only while an order of its own is paid.
    void close();

    DiscountGiftLayoutViews m_views;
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
    oskit::Value m_popData;
    std::weak_ptr<XglbLandesCell> m_lastXglbCell;
    GiftOrderResults m_orders;
};
