#pragma once

#include <string>

#include "platform_sdk/usercenter/DVRefreshViewController.h"

// What the two booking lists share: rows of DVSuOrderCell 90 high under the navigation bar, paged
// by the load-more footer (no pull-down), and a row tap that opens the box app, where the booking
// itself is done; nothing is sent to the server for it.
class DVSuOrderListVC : public DVRefreshViewController {
public:
    static constexpr double kRowHeight = 90;

    void tableViewDidTriggerHeaderRefresh() override { loadPage(true); }
    void tableViewDidTriggerFooterRefresh() override { loadPage(false); }

    int numberOfRows(oskit::ui::TableView&, int) override { return static_cast<int>(dataSource().size()); }
    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& tableView,
                                           oskit::ui::IndexPath indexPath) override;
    void didSelectRow(oskit::ui::TableView& tableView, oskit::ui::IndexPath indexPath) override;

protected:
    // A row is read as the page's model reads it.
    void readRow(const oskit::ValueReader& row) const override;
    // `title` in the navigation bar; `path` the list's request path.
    DVSuOrderListVC(std::string title, std::string path);
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

private:
    void loadPage(bool first);

    std::string m_title;
    std::string m_path;
};
