#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oskit/dispatch/RunLoop.h"
#include "oskit/dispatch/Timer.h"
#include "oskit/foundation/NotificationCenter.h"
#include "oskit/foundation/Value.h"
#include "oskit/ui/CollectionView.h"
#include "oskit/ui/TableView.h"
#include "oskit/ui/ViewController.h"
#include "overlays/resource_pavilion/HCCountdown.h"
#include "overlays/resource_pavilion/PavilionPurchase.h"
#include "overlays/resource_pavilion/PavilionViews.h"
#include "overlays/resource_pavilion/PavilionWheels.h"
#include "overlays/resource_pavilion/ZztqCell.h"

// The portrait resource pavilion: four tabs, of which the resource gifts (an activity list, the
// shown activity's goods, a count-down to its end and a buy-or-claim button) and the sponsor
// privileges (rows with their own count-downs); the two wheels spin, draw, show their prizes and
// odds, and the super wheel's chest pays out when full. Buying and claiming go through
// PavilionPurchase: a free order is claimed at once, any other is handed to the payment and the
// pavilion closes; a refused one shows its message in an alert. Requests, timers and the order-result observer hold the
// pavilion weakly, and every way of closing stops every timer and the observer. Main thread only.
class ResourcePavilion : public oskit::ui::ViewController,
                         public oskit::ui::TableViewDataSource,
                         public oskit::ui::TableViewDelegate,
                         public oskit::ui::CollectionViewDataSource,
                         public ZztqCellDelegate {
public:
    static constexpr int kResources = 1;
    static constexpr int kWelfareWheel = 2;
    static constexpr int kSuperWheel = 3;
    static constexpr int kPrivileges = 4;

    explicit ResourcePavilion(oskit::RunLoop& loop = oskit::RunLoop::main());
    ~ResourcePavilion() override;

    // Tabs.
    void zygBtnOnclick();
    void flzpBtnOnclick();
    void cjzpBtnOnclick();
    void zztqBtnOnclick();
    // Loaders.
    void getZygData();
    void getZygInfoData(const oskit::Value& activityId, std::int32_t index);
    void getzztqData();
    // The resource tab's button, claim and count-down tick.
    void zyglqOnclick();
    void receiveSourceGift();
    void activeCountDownAction();
    // The seconds between two date texts, as the count-down takes its deadline.
    static std::int64_t getDateDifferenceWithNowDateStr(const std::string& now, const std::string& deadline) {
        return HCCountdown::secondsBetween(now, deadline);
    }
    // "耗时…" of the time between two date texts.
    static std::string dateTimeDifferenceWithStartTime(const std::string& start, const std::string& end) {
        return HCCountdown::elapsedText(start, end);
    }
    // A privilege row's button; the privilege claim.
    void zztqItemImageClick(const ZztqModel& model) override;
    void ReceivePrivilegeGif(const oskit::Value& activityId);
    // The reward pop-up (1: the claimed goods, 2: the prizes a wheel or the chest granted), then
    // the current tab reloads.
    void toPop(std::int32_t type);
    // The order result: tab 1 or 4 reloads.
    void creatOrderCallBack();
    // The close mark.
    void choseImage();

    std::int32_t itemCrity() const { return m_itemCrity; }
    const PavilionViews& views() const { return m_views; }
    PavilionWheels& wheels() { return *m_wheels; }
    const std::vector<oskit::Value>& zygleftDataArray() const { return m_zygleft; }
    const oskit::Value& zygDic() const { return m_zygDic; }
    const std::string& zygxq_activity_id() const { return m_activityId; }
    const std::string& zygxq_goods_id() const { return m_goodsId; }
    const std::string& zygxq_amount() const { return m_amount; }
    const std::vector<oskit::Value>& mZztqDateArray() const { return m_zztqInfo; }
    // Whether a count-down or the order-result observer still runs (tests of closing).
    bool countingDown() const { return m_activeTimer != nullptr; }
    bool observing() const { return m_observing; }
    std::size_t rowsCounting() const;

    // Tables and grid.
    int numberOfRows(oskit::ui::TableView& table, int section) override;
    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& table, oskit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRow(oskit::ui::TableView& table, oskit::ui::IndexPath indexPath) override;
    void didSelectRow(oskit::ui::TableView& table, oskit::ui::IndexPath indexPath) override;
    int numberOfItems(oskit::ui::CollectionView&, int section) override;
    oskit::ui::CollectionViewCellPtr cellForItem(oskit::ui::CollectionView& view,
                                                 oskit::ui::IndexPath indexPath) override;

protected:
    void viewDidLoad() override;
    // However the pavilion goes (its close mark, a hand-off to payment, a pop-up that closes the
    // whole chain), nothing of it ticks or listens afterwards.
    void viewWillDisappear(bool animated) override;

private:
    std::weak_ptr<ResourcePavilion> weakSelf();
    void showTab(int number);
    void stopCountDown();
    void wireWheels();
    void showAlert(const std::string& message);
    // Stops every timer and the observer.
    void shutDown();
    // Shuts down, then dismisses the whole presentation chain.
    void close();
    void onZygList(const oskit::Value& data);
    void onZygInfo(const oskit::Value& data);
    void clearDetail();

    oskit::RunLoop& m_loop;
    PavilionViews m_views;
    std::unique_ptr<PavilionWheels> m_wheels;
    std::unique_ptr<PavilionPurchase> m_purchase;
    std::int32_t m_itemCrity = kResources;
    oskit::NotificationCenter::Observation m_observation;
    bool m_observing = false;

    std::vector<oskit::Value> m_zygleft;
    int m_shownRow = 0;
    oskit::Value m_zygDic;
    std::vector<oskit::Value> m_rootlist;
    std::vector<oskit::Value> m_sublist;
    bool m_hasRoot = false;
    std::string m_activityId;
    std::string m_goodsId;
    std::string m_amount;
    std::int64_t m_deadline = 0;
    std::unique_ptr<HCCountdown> m_countdown;
    std::shared_ptr<oskit::Timer> m_activeTimer;

    std::vector<oskit::Value> m_listdata;
    std::vector<oskit::Value> m_zztqInfo;
    std::weak_ptr<ZztqCell> m_zztqcell;
    std::vector<std::weak_ptr<ZztqCell>> m_rows;
    oskit::Value m_popgift;
};
