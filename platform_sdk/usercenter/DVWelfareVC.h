#pragma once

#include <memory>
#include <vector>

#include "oskit/foundation/Value.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/ScrollView.h"
#include "oskit/ui/TableView.h"
#include "oskit/ui/ViewController.h"
#include "platform_sdk/core/DVShowLabel.h"

// The welfare centre's first page ("Sdkdetail/fuli"): the game's rebate text with a button to
// customer service, its VIP table (levels and the recharge each takes; long tables fold to four
// rows) and its welfare text (long texts fold to three lines).
class DVWelfareVC : public oskit::ui::ViewController,
                    public oskit::ui::TableViewDataSource,
                    public oskit::ui::TableViewDelegate {
public:
    static constexpr const char* kStoryboard = "DVSuTabBarVC";
    static constexpr const char* kIdentifier = "DVWelfareVC";
    static constexpr double kRowHeight = 44;
    // The folded table: four rows, the header included.
    static constexpr double kFoldedTableHeight = 4 * kRowHeight;
    // The customer-service tab the rebate button switches to.
    static constexpr int kServiceTab = 4;

    static void registerInterfaces();

    // The header row followed by the server's rows.
    const std::vector<oskit::Value>& dataSource() const { return m_dataSource; }
    oskit::ui::Label& fanliL() { return *m_fanliL; }
    oskit::ui::Button& fanliBtn() { return *m_fanliBtn; }
    oskit::ui::View& vipView() { return *m_vipView; }
    oskit::ui::TableView& tableView() { return *m_tableView; }
    oskit::ui::Button& vipBtn() { return *m_vipBtn; }
    DVShowLabel& fuliL() { return *m_fuliL; }
    oskit::ui::Button& fuliBtn() { return *m_fuliBtn; }
    // The heights and gaps the page lays out by.
    double tableViewH() const { return m_tableViewH; }
    double tableViewBottom() const { return m_tableViewBottom; }
    double fuliH() const { return m_fuliH; }
    double fuliBottom() const { return m_fuliBottom; }

    void loadData();
    void doFanliBtnClick(oskit::ui::Control&);
    void showFuliOrClose(oskit::ui::Control& sender);
    void doVipBtnClick(oskit::ui::Control& sender);

    int numberOfRows(oskit::ui::TableView&, int) override { return static_cast<int>(m_dataSource.size()); }
    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& tableView, oskit::ui::IndexPath indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void initUI();
    void show(const oskit::Value& data);
    void relayout();
    double foldedTextHeight() const;

    std::vector<oskit::Value> m_dataSource;
    double m_tableViewH = 0;
    double m_tableViewBottom = 0;
    double m_fuliH = 0;
    double m_fuliBottom = 0;
    std::shared_ptr<oskit::ui::ScrollView> m_content;
    std::shared_ptr<oskit::ui::View> m_fanliView;
    std::shared_ptr<oskit::ui::Label> m_fanliTitle;
    std::shared_ptr<oskit::ui::Label> m_fanliL;
    std::shared_ptr<oskit::ui::Button> m_fanliBtn;
    std::shared_ptr<oskit::ui::View> m_vipView;
    std::shared_ptr<oskit::ui::Label> m_vipTitle;
    std::shared_ptr<oskit::ui::TableView> m_tableView;
    std::shared_ptr<oskit::ui::Button> m_vipBtn;
    std::shared_ptr<oskit::ui::View> m_fuliView;
    std::shared_ptr<oskit::ui::Label> m_fuliTitle;
    std::shared_ptr<DVShowLabel> m_fuliL;
    std::shared_ptr<oskit::ui::Button> m_fuliBtn;
};
