#pragma once

#include <memory>

#include "platform_sdk/usercenter/DVRefreshViewController.h"

// The strategy tab's article list, page by page; an empty first page shows a picture with a note
// in place of rows. A row opens its article in the user centre's web page.
class DVStrategyVC : public DVRefreshViewController {
public:
    static constexpr double kRowHeight = 243;
    static constexpr const char* kEmptyText = "此游戏暂无攻略，敬请期待哦~";

    // The empty-list placeholder, made on first use.
    oskit::ui::View& tempView();

    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;
    int numberOfRows(oskit::ui::TableView&, int) override { return static_cast<int>(dataSource().size()); }
    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& tableView,
                                           oskit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRow(oskit::ui::TableView&, oskit::ui::IndexPath) override { return kRowHeight; }
    void didSelectRow(oskit::ui::TableView& tableView, oskit::ui::IndexPath indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void firstPageTaken() override;

private:
    void loadPage(bool first);

    std::shared_ptr<oskit::ui::View> m_tempView;
};
