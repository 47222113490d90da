#pragma once

#include <memory>

#include "platform_sdk/usercenter/DVRefreshViewController.h"

// The welfare centre's "活动" page: the game's activity posts page by page with a pull-down
// refresh; a tapped post opens its web page. A first page without posts shows the empty view in
// the middle of the table until one brings some.
class DVActivityVC : public DVRefreshViewController {
public:
    static constexpr const char* kStoryboard = "DVSuTabBarVC";
    static constexpr const char* kIdentifier = "DVActivityVC";
    static constexpr const char* kEmptyText = "此游戏暂无活动，敬请期待哦~";

    // Registers "DVActivityVC" in the storyboard "DVSuTabBarVC", where the welfare centre finds its child.
    static void registerInterfaces();

    // The empty-list view, made on first use.
    oskit::ui::View& tempView();

    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;
    int numberOfRows(oskit::ui::TableView&, int) override { return static_cast<int>(dataSource().size()); }
    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& tableView,
                                           oskit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRow(oskit::ui::TableView& tableView, oskit::ui::IndexPath indexPath) override;
    void didSelectRow(oskit::ui::TableView& tableView, oskit::ui::IndexPath indexPath) override;

protected:
    void readRow(const oskit::ValueReader& row) const override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void firstPageTaken() override;
    // What a list of the same posts elsewhere changes: where they come from, the empty view's
    // text, whether a pull-down refresh is offered, and the cell (a DVActivityCell).
    virtual const char* listPath() const;
    virtual const char* emptyText() const { return kEmptyText; }
    virtual bool pullsDown() const { return true; }
    virtual const char* cellIdentifier() const;
    virtual void registerCells();

private:
    void loadPage(bool first);

    std::shared_ptr<oskit::ui::View> m_tempView;
};
