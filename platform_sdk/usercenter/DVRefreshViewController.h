#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oskit/foundation/Value.h"
#include "oskit/foundation/ValueReader.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/RefreshControl.h"
#include "oskit/ui/TableView.h"
#include "oskit/ui/ViewController.h"

// Base of the user centre's paged list pages: one table, a title in the navigation bar, an optional
// pull-down header and load-more footer, the page counter with the server's page total, and the
// one routine that ends the refresh animations and decides whether another page can load.
// Subclasses send their own requests (loadListPage serves the common bare-list replies), fill
// dataSource, lay the table out and supply the cells.
class DVRefreshViewController : public oskit::ui::ViewController,
                                public oskit::ui::TableViewDataSource,
                                public oskit::ui::TableViewDelegate {
public:
    static constexpr const char* kNoMoreDataText = "已全部加载完毕";
    static constexpr const char* kHeaderIdentifier = "refresh_header";
    static constexpr const char* kFooterIdentifier = "refresh_footer";
    static constexpr const char* kCellIdentifier = "UITableViewCell";

    // The footer after a load: after the header's load it is reset or marked as at the end (when it
    // is shown at all); after its own load it ends refreshing, marked as at the end when no page is left.
    static void settleFooter(oskit::ui::RefreshFooter* footer, bool afterHeader, bool footerShown, bool more);

    oskit::ui::Label* navTitleL() const { return m_navTitleL.get(); }
    // The page's only table, made on first use with a zero frame (subclasses set the frame).
    oskit::ui::TableView& tableView();
    std::vector<oskit::Value>& dataSource() { return m_dataSource; }
    const std::vector<oskit::Value>& dataSource() const { return m_dataSource; }
    std::int32_t page() const { return m_page; }
    void setPage(std::int32_t page) { m_page = page; }
    std::int32_t totalPage() const { return m_totalPage; }
    void setTotalPage(std::int32_t totalPage) { m_totalPage = totalPage; }

    bool showRefreshHeader() const { return m_showRefreshHeader; }
    // Installs a pull-down header (calls tableViewDidTriggerHeaderRefresh) or takes it away; the
    // value it already has changes nothing.
    void setShowRefreshHeader(bool show);
    bool showRefreshFooter() const { return m_showRefreshFooter; }
    // Installs the auto-loading footer (calls tableViewDidTriggerFooterRefresh) or takes it away.
    void setShowRefreshFooter(bool show);
    oskit::ui::RefreshHeader* refreshHeader() const { return m_header.get(); }
    oskit::ui::RefreshFooter* refreshFooter() const { return m_footer.get(); }
    // The installed control with the identifier kHeaderIdentifier or kFooterIdentifier, else null.
    oskit::ui::View* refreshControl(const std::string& identifier) const;
    // Set as the table's footer view so that empty rows draw no separators.
    oskit::ui::View& defaultFooterView();

    // Hooks: the first page (by the page itself, a filter change or the header) and the next one.
    virtual void tableViewDidTriggerHeaderRefresh() {}
    virtual void tableViewDidTriggerFooterRefresh() {}
    // Ends the refresh animations one main-queue turn later; the footer stays able to load while
    // totalPage > page and shows kNoMoreDataText otherwise.
    void tableViewDidFinishTriggerHeader(bool isHeader, bool reload);

    int numberOfSections(oskit::ui::TableView&) override { return 1; }
    int numberOfRows(oskit::ui::TableView&, int) override { return 0; }
    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& tableView,
                                           oskit::ui::IndexPath indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    // Called whenever the root view lays out (its size changed): subclasses place the table here.
    virtual void viewWillLayoutSubviews() {}
    // Where content starts under the navigation bar: 0 where the view starts below the bar, else
    // after the bar's room (88 with a home indicator, 64 without).
    double contentTop();
    // Whether the key window has a bottom safe-area inset.
    static bool notched();

    // The page number the next-page request carries: page, counted up by one. A failure hands it
    // back through pageFailed so that the same page is asked for again.
    std::int32_t advancePage();
    // A first page came: its rows replace the old ones, the counter and total follow the reply,
    // the footer is switched on and the table reloads.
    virtual void takeFirstPage(const oskit::Value& rows, std::int32_t nowPage, std::int32_t totalPage);
    // A next page came: its rows are appended and the counter follows the reply.
    void takeNextPage(const oskit::Value& rows, std::int32_t nowPage);
    // A page request failed: the rows stay; the count of a next page (askedPage, from
    // advancePage) is rolled back.
    void pageFailed(bool isHeader, std::int32_t askedPage = 0);
    // The paging protocol for replies of the bare list shape ("lists", "now_page", "total_page"):
    // a form POST of `parameters` to `path` with "pagecode" 1 (first) or the next page.
    void loadListPage(const std::string& path, oskit::Value parameters, bool first);

    // Takes a page whose rows are a list of dictionaries and whose counters are whole numbers;
    // a page of another shape fails as a lost one does.
    void takePage(const std::string& path, bool first, std::int32_t asked, const oskit::Value& rows,
                  const oskit::Value& nowPage, const oskit::Value& totalPage);
    // Reads the members of one row the page shows, each with its type; a row that refuses the
    // reader fails its page. Rows are not read by default.
    virtual void readRow(const oskit::ValueReader&) const {}
    // Where a reply keeps its page: the rows, the page number and the page total.
    struct PageKeys {
        std::function<oskit::Value(const oskit::Value& reply)> rows;
        std::function<oskit::Value(const oskit::Value& reply)> nowPage;
        std::function<oskit::Value(const oskit::Value& reply)> totalPage;
    };
    // The same protocol for replies with a status: a first page whose "a" is not 1 only shows "b"
    // as a toast (rows and footer stay); a next page's status is not read.
    void loadStatusPage(const std::string& path, oskit::Value parameters, bool first, PageKeys keys);
    // Called when a first page has replaced the rows, before the table reloads.
    virtual void firstPageTaken() {}
    // Called after a status reply refused a first page (its "b" is on screen).
    virtual void firstPageRefused() {}

    template <typename Page>
    std::weak_ptr<Page> weakAs() {
        return std::static_pointer_cast<Page>(shared_from_this());
    }

private:
    // Handles a page's reply; `asked` is the page number that was asked for.
    using Taker = std::function<void(DVRefreshViewController& self, const oskit::Value& reply, bool first,
                                     std::int32_t asked)>;
    // Sends a page request; a reply goes to `take`, a failure to pageFailed.
    void sendPage(const std::string& path, oskit::Value parameters, bool first, Taker take);

    std::shared_ptr<oskit::ui::Label> m_navTitleL;
    std::shared_ptr<oskit::ui::TableView> m_tableView;
    std::vector<oskit::Value> m_dataSource;
    std::int32_t m_page = 0;
    std::int32_t m_totalPage = 0;
    // Counts first-page requests: the replies of an earlier list (another filter, a pull-down
    // since) are not this list's.
    std::uint64_t m_listRequest = 0;
    // A next page was asked for and its finish routine has not run yet.
    bool m_nextPageLoading = false;
    bool m_showRefreshHeader = false;
    bool m_showRefreshFooter = false;
    std::shared_ptr<oskit::ui::View> m_defaultFooterView;
    std::shared_ptr<oskit::ui::RefreshHeader> m_header;
    std::shared_ptr<oskit::ui::RefreshFooter> m_footer;
};
