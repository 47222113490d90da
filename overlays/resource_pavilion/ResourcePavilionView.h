#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oskit/foundation/Value.h"
#include "oskit/ui/CollectionView.h"
#include "oskit/ui/TableView.h"
#include "oskit/ui/ViewController.h"
#include "overlays/resource_pavilion/LandscapePavilionViews.h"
#include "overlays/resource_pavilion/PavilionPurchase.h"
#include "overlays/resource_pavilion/PavilionWheels.h"
#include "overlays/resource_pavilion/ZztqCellDelegate.h"
#include "overlays/resource_pavilion/ZztqLandsCell.h"

// The landscape resource pavilion: four tabs on a panel over the game. The resources tab shows the
// first activity's price on its button until the activity's detail (its goods as two text lines)
// arrives; the two wheels draw with at least as many draws left as the draw uses (a toast
// otherwise), without a chest; a draw's prizes show in the landscape reward pop-up and the tab
// reloads. The resources button and the unbought privilege rows buy through PavilionPurchase with
// the exact amount (a refusal shows its message in a toast); bought ones claim. It observes no
// order result: a paid order closes it. Replies reach it only while it lives. Main thread only.
class ResourcePavilionView : public oskit::ui::ViewController,
                             public oskit::ui::CollectionViewDataSource,
                             public oskit::ui::CollectionViewDelegate,
                             public oskit::ui::TableViewDataSource,
                             public oskit::ui::TableViewDelegate,
                             public ZztqLandsCellDelegate {
public:
    static constexpr int kResources = 1;
    static constexpr int kWelfareWheel = 2;
    static constexpr int kSuperWheel = 3;
    static constexpr int kPrivileges = 4;

    ResourcePavilionView();
    ~ResourcePavilionView() override;

    // Tabs: each runs the whole switch and its load, also when it is already shown.
    void ZygBtn_onclick();
    void FlzpBtn_onclick();
    void CjzpBtn_onclick();
    void ZztqpBtn_onclick();
    void getZygData();
    void getZygInfoData(const oskit::Value& activityId);
    void getzztqData();
    // The reward pop-up (1: claimed goods, else the prizes drawn), then the current tab reloads.
    void toPop(std::int32_t type);
    // Closes the whole chain from its root.
    void choseImage();
    // The resources button: a bought activity is claimed, any other ordered.
    void zyglqOnclick();
    void receiveSourceGift();
    // A privilege row's button: a bought privilege is claimed, any other ordered.
    void zztqItemImageClick(const ZztqModel& model) override;
    void ReceivePrivilegeGif(const oskit::Value& activityId);

    // The activity collection: touching an item loads its detail.
    int numberOfItems(oskit::ui::CollectionView&, int section) override;
    oskit::ui::CollectionViewCellPtr cellForItem(oskit::ui::CollectionView& view, oskit::ui::IndexPath indexPath) override;
    std::optional<oskit::ui::Size> sizeForItem(oskit::ui::CollectionView&, oskit::ui::IndexPath) override;
    void didHighlightItem(oskit::ui::CollectionView& view, oskit::ui::IndexPath indexPath) override;
    // The privilege table.
    int numberOfRows(oskit::ui::TableView&, int section) override;
    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& table, oskit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRow(oskit::ui::TableView&, oskit::ui::IndexPath) override { return 140.0; }
    const std::vector<oskit::Value>& zygleftDataArray() const { return m_zygleft; }
    const std::vector<oskit::Value>& listdata() const { return m_listdata; }
    std::shared_ptr<ZztqLandsCell> zztqcell() const { return m_zztqcell.lock(); }

    std::int32_t itemCrity() const { return m_itemCrity; }
    const LandscapePavilionViews& views() const { return m_views; }
    PavilionWheels& wheels() { return *m_wheels; }
    const std::string& zygxq_goods_id() const { return m_goodsId; }
    const oskit::Value& zygxq_activity_id() const { return m_activityId; }
    const std::string& zygxq_amount() const { return m_amount; }
    bool orderPending() const { return m_purchase->pending(); }

protected:
    void viewDidLoad() override;

private:
    std::function<void(const oskit::Value&)> whileAlive(std::function<void(ResourcePavilionView&, const oskit::Value&)> then);
    void showTab(int number);
    void onZygList(const oskit::Value& data);
    void onZygInfo(const oskit::Value& activityId, const oskit::Value& data);
    void showToast(const std::string& message, double seconds);

    LandscapePavilionViews m_views;
    std::unique_ptr<PavilionWheels> m_wheels;
    std::unique_ptr<PavilionPurchase> m_purchase;
    std::int32_t m_itemCrity = kResources;
    std::vector<oskit::Value> m_zygleft;
    oskit::Value m_zygDic;
    oskit::Value m_activityId;
    std::string m_goodsId;
    std::string m_amount;
    // Whether the shown detail has main goods to order or claim.
    bool m_hasRoot = false;
    oskit::Value m_popgift;
    std::vector<oskit::Value> m_listdata;
    std::weak_ptr<ZztqLandsCell> m_zztqcell;
    // Rows whose constraints are in place: a reused row keeps them instead of gaining another set.
    std::vector<std::weak_ptr<ZztqLandsCell>> m_constrained;
    std::shared_ptr<ResourcePavilionView*> m_self;
};
