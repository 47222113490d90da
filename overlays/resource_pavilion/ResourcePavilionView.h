#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oskit/foundation/Value.h"
#include "oskit/ui/ViewController.h"
#include "overlays/resource_pavilion/LandscapePavilionViews.h"
#include "overlays/resource_pavilion/PavilionWheels.h"

// The landscape resource pavilion: four tabs on a panel over the game. The resources tab shows the
// first activity's price on its button until the activity's detail (its goods as two text lines)
// arrives; the two wheels draw with at least as many draws left as the draw uses (a toast
// otherwise), without a chest; a draw's prizes show in the landscape reward pop-up and the tab
// reloads. It observes no order result. Replies reach it only while it lives. Main thread only.
class ResourcePavilionView : public oskit::ui::ViewController {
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

    std::int32_t itemCrity() const { return m_itemCrity; }
    const LandscapePavilionViews& views() const { return m_views; }
    PavilionWheels& wheels() { return *m_wheels; }
    const std::string& zygxq_goods_id() const { return m_goodsId; }
    const oskit::Value& zygxq_activity_id() const { return m_activityId; }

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
    std::int32_t m_itemCrity = kResources;
    std::vector<oskit::Value> m_zygleft;
    oskit::Value m_zygDic;
    oskit::Value m_activityId;
    std::string m_goodsId;
    oskit::Value m_popgift;
    std::shared_ptr<ResourcePavilionView*> m_self;
};
