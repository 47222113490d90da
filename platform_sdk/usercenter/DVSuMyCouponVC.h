#pragma once

#include <memory>
#include <string>
#include <vector>

#include "oskit/ui/Button.h"
#include "platform_sdk/usercenter/DVRefreshViewController.h"

// The account's own coupons under three status tabs (usable, used, unusable), page by page.
class DVSuMyCouponVC : public DVRefreshViewController {
public:
    static constexpr double kStripHeight = 45;
    static constexpr double kRowHeight = 100;

    oskit::ui::View& topView();
    oskit::ui::Button* nowBtn() const { return m_nowBtn; }
    oskit::ui::View* indicator() const { return m_indicator; }
    const std::string& status() const { return m_status; }
    // The tab button of tab `index` (0-2).
    oskit::ui::Button& tab(int index) const { return *m_tabs.at(static_cast<std::size_t>(index)); }

    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;
    void btnClick(oskit::ui::Control& sender);

    int numberOfRows(oskit::ui::TableView&, int) override { return static_cast<int>(dataSource().size()); }
    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& tableView,
                                           oskit::ui::IndexPath indexPath) override;

protected:
    // A row is read as the page's model reads it.
    void readRow(const oskit::ValueReader& row) const override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

private:
    void loadPage(bool first);

    std::shared_ptr<oskit::ui::View> m_topView;
    std::vector<std::shared_ptr<oskit::ui::Button>> m_tabs;
    oskit::ui::View* m_indicator = nullptr;
    oskit::ui::Button* m_nowBtn = nullptr;
    std::string m_status = "1";
    // The status each tab asks for, in tab order.
    static constexpr const char* kStatusArr[] = {"1", "2", "0"};
};
