#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "oskit/foundation/Value.h"
#include "oskit/ui/RefreshControl.h"
#include "oskit/ui/TableView.h"
#include "oskit/ui/ViewController.h"

// The game's server openings, page by page ("Server/lists2"): a row per server with its opening
// day and hour and whether it is open. When the game opens servers as they fill, an explanation
// stands above the rows. The list is the game's, the same for every player.
class DVServerVC : public oskit::ui::ViewController,
                   public oskit::ui::TableViewDataSource,
                   public oskit::ui::TableViewDelegate {
public:
    static constexpr const char* kStoryboard = "DVSuTabBarVC";
    static constexpr const char* kIdentifier = "DVServerVC";
    static constexpr const char* kNoMoreDataText = "已全部加载完毕";
    static constexpr double kHeadHeight = 80;

    // Registers the scene "DVServerVC" of the storyboard "DVSuTabBarVC".
    static void registerInterfaces();

    const std::vector<oskit::Value>& dataSource() const { return m_dataSource; }
    std::int32_t page() const { return m_page; }
    std::int32_t totalPage() const { return m_totalPage; }
    bool showRefreshHeader() const { return m_showRefreshHeader; }
    void setShowRefreshHeader(bool show) { m_showRefreshHeader = show; }
    bool showRefreshFooter() const { return m_showRefreshFooter; }
    // Installs (or removes) the load-more footer, which loads the next page by itself.
    void setShowRefreshFooter(bool show);
    oskit::ui::RefreshFooter* footer() const { return m_footer.get(); }
    oskit::ui::TableView& tableView() { return *m_tableView; }
    // The explanation of servers opened as they fill; made on first use.
    oskit::ui::View& headView();

    void tableViewDidTriggerHeaderRefresh();
    void tableViewDidTriggerFooterRefresh();
    // Ends the refresh animations one turn later and tells the footer whether more pages follow.
    void tableViewDidFinishTriggerHeader(bool isHeader, bool reload);

    int numberOfRows(oskit::ui::TableView&, int) override { return static_cast<int>(m_dataSource.size()); }
    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& tableView, oskit::ui::IndexPath indexPath) override;

protected:
    void viewDidLoad() override;
    void loadView() override;

private:
    void initUI();
    void loadPage(bool first);
    void appendRows(const oskit::Value& reply);
    // A page that failed or was refused: the rows stay.
    void pageFailed(bool first);
    std::weak_ptr<DVServerVC> weakSelf();

    std::vector<oskit::Value> m_dataSource;
    std::int32_t m_page = 0;
    std::int32_t m_totalPage = 0;
    bool m_showRefreshHeader = false;
    bool m_showRefreshFooter = false;
    // A next page was asked for and its finish routine has not run yet.
    bool m_nextPageLoading = false;
    std::shared_ptr<oskit::ui::TableView> m_tableView;
    std::shared_ptr<oskit::ui::View> m_headView;
    std::shared_ptr<oskit::ui::RefreshFooter> m_footer;
};
