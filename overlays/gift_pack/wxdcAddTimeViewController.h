/*
 * Declares the tier dialog controller: it is a view controller, the table's data source and
 * delegate, and the delegate of its link cells. An instance must be owned by a std::shared_ptr,
 * because self() and the request closures rely on that. The activity id should be set before the
 * view loads, since viewDidLoad sends the first request with it. The view accessors dereference
 * members that addview creates, so they are usable only after viewDidLoad.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oskit/foundation/Value.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TableView.h"
#include "oskit/ui/ViewController.h"
#include "overlays/gift_pack/WxscLinkCell.h"

// Only a pointer to the shared timer is kept, so a declaration is enough here.
class timer;

// The unlimited-recharge reward tiers: two tabs, by online time ("在线获得", shown first) and by
// recharge total ("充值获得"), a claim button per tier and "一键领取" for the tab on show. A claim
// that succeeds refetches the tab and tells the shop; one that fails shows the server's message.
class wxdcAddTimeViewController : public oskit::ui::ViewController,
                                  public oskit::ui::TableViewDataSource,
                                  public oskit::ui::TableViewDelegate,
                                  public WxscLinkDelegate {
public:
    // These values are stored in m_addOnclick; the code treats any value other than kOnlineTab as
    // the recharge tab.
    static constexpr std::int32_t kOnlineTab = 1;
    static constexpr std::int32_t kRechargeTab = 2;

    // Sent with every fetch and claim.
    void setActivity_id(oskit::Value activityId) { m_activityId = std::move(activityId); }

    // Tab taps: each switches the bar and then fetches that tab.
    void labelzxhd();
    void labelczhd();
    // Fetch only; neither call switches the tab shown.
    void getZxhqdata();
    void getczhdData();
    // Claims the tier of value `cumulative` on `tab`.
    void addClicknum(std::int32_t tab, std::int64_t cumulative);
    // Claims every tier of the tab on show, through getalldata.
    void yjlqOnclick();
    void getalldata();
    void chose_item_Image();

    // The tab on show: 1 for online, 2 for recharge.
    std::int32_t addOnclick() const { return m_addOnclick; }
    // The tier list of the tab on show, as last received.
    const std::vector<oskit::Value>& wxdcLinkArray() const { return m_tiers; }
    // The decimal total from the last successful recharge reply; empty until one arrives.
    const std::string& sum_amount() const { return m_sumAmount; }

    oskit::ui::View& root_view() const { return *m_rootView; }
    oskit::ui::ImageView& root_back_img() const { return *m_rootBackImg; }
    oskit::ui::Label& title_zxhd_label() const { return *m_onlineTitle; }
    oskit::ui::Label& title_czgd_label() const { return *m_rechargeTitle; }
    oskit::ui::View& title_zxhd_view() const { return *m_onlineBar; }
    oskit::ui::View& title_czhd_view() const { return *m_rechargeBar; }
    oskit::ui::TableView& mTableview() const { return *m_table; }
    oskit::ui::Button& onBtn() const { return *m_claimAll; }

    int numberOfRows(oskit::ui::TableView&, int section) override;
    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& table, oskit::ui::IndexPath indexPath) override;
    // Every tier row is 40 points tall.
    std::optional<double> heightForRow(oskit::ui::TableView&, oskit::ui::IndexPath) override { return 40.0; }
    void wxscLinkCell(WxscLinkCell& cell, std::int64_t didSelectedAtIndex) override;

protected:
    void viewDidLoad() override;

private:
    void addview();
    void fetchTiers(std::int32_t tab);
    void claim(const char* path, const oskit::Value& body, const char* failureLog);
    void showTab(std::int32_t tab);
    std::shared_ptr<wxdcAddTimeViewController> self();

    oskit::Value m_activityId;
    // Read by every reply and claim; only showTab and addview write it.
    std::int32_t m_addOnclick = kOnlineTab;
    std::vector<oskit::Value> m_tiers;
    std::string m_sumAmount;
    // The shared timer, set in viewDidLoad; it is null until then.
    timer* m_time = nullptr;
    std::shared_ptr<oskit::ui::View> m_rootView;
    std::shared_ptr<oskit::ui::ImageView> m_rootBackImg;
    std::shared_ptr<oskit::ui::Label> m_rechargeTitle;
    std::shared_ptr<oskit::ui::Label> m_onlineTitle;
    std::shared_ptr<oskit::ui::View> m_onlineBar;
    std::shared_ptr<oskit::ui::View> m_rechargeBar;
    std::shared_ptr<oskit::ui::TableView> m_table;
    std::shared_ptr<oskit::ui::Button> m_claimAll;
};
