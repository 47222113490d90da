/*
 * Base controller for paged list pages. loadView makes a root view that forwards each layout pass
 * to viewWillLayoutSubviews, and the lazily made table uses this controller as its data source and
 * delegate. A load goes sendPage → Taker → takePage: readPage and readRow check the reply's shape,
 * then takeFirstPage, takeNextPage or pageFailed updates the rows and the page counter. Every
 * outcome ends in tableViewDidFinishTriggerHeader, which on the next main-queue turn reloads the
 * table and settles the header and footer. m_listRequest marks each first-page request so that
 * replies of an earlier list are dropped, and m_nextPageLoading keeps at most one next-page
 * request in flight.
 */
#include "platform_sdk/usercenter/DVRefreshViewController.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "oskit/foundation/Log.h"
#include "oskit/foundation/ValueReader.h"
#include "oskit/ui/LayoutCallbackView.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/TableViewCell.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/DVReply.h"
#include "platform_sdk/core/QZNSdpNetTool.h"
#include "platform_sdk/usercenter/DVMainQueue.h"
#include "platform_sdk/views/DVToast.h"

using namespace oskit::ui;
using oskit::Value;

void DVRefreshViewController::loadView() {
    // Sized to the window when there is one, otherwise to the main screen.
    auto root = std::make_shared<LayoutCallbackView>(window() ? window()->bounds() : Screen::main().bounds());
    root->onLayout = [this] { viewWillLayoutSubviews(); };
    setView(root);
}

double DVRefreshViewController::contentTop() {
    return view().frameInWindow().origin.y > 0 ? 0 : (notched() ? 88 : 64);
}

bool DVRefreshViewController::notched() {
    const Window* key = Window::keyWindow();
    // False when there is no key window.
    return key && key->safeAreaInsets().bottom > 0;
}

void DVRefreshViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    m_navTitleL = std::make_shared<Label>();
    // The toolkit has regular and bold weights; bold stands in for the medium title weight.
    m_navTitleL->setFont(Font::boldSystem(18));
    m_navTitleL->setTextColor(Color::black());
    m_navTitleL->sizeToFit();
    navigationItem().setTitleView(m_navTitleL);
    // Plain assignments: no control is made until a page asks for one.
    m_page = 0;
    m_showRefreshHeader = false;
    m_showRefreshFooter = false;
    view().setBackgroundColor(Color::white());
    view().addSubview(tableView().shared_from_this());
}

TableView& DVRefreshViewController::tableView() {
    if (!m_tableView) {
        m_tableView = std::make_shared<TableView>(Rect());
        // The table holds this controller in both roles, and the controller owns the table.
        m_tableView->setDataSource(this);
        m_tableView->setDelegate(this);
        m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
        m_tableView->setTableFooterView(defaultFooterView().shared_from_this());
        m_tableView->setShowsVerticalScrollIndicator(false);
        // Lets the base cellForRow dequeue a plain cell under kCellIdentifier.
        m_tableView->registerClass<TableViewCell>(kCellIdentifier);
    }
    return *m_tableView;
}

View& DVRefreshViewController::defaultFooterView() {
    if (!m_defaultFooterView) {
        m_defaultFooterView = std::make_shared<View>();
    }
    return *m_defaultFooterView;
}

void DVRefreshViewController::setShowRefreshHeader(bool show) {
    // Returning on an unchanged value also stops a second header from being installed over the
    // first.
    if (show == m_showRefreshHeader) {
        return;
    }
    m_showRefreshHeader = show;
    if (!show) {
        if (m_header) {
            m_header->uninstall();
            m_header.reset();
        }
        return;
    }
    // The header owns the closure and the controller owns the header, so a strong capture would
    // make a cycle. weakAs needs the controller to be held by a shared_ptr already.
    std::weak_ptr<DVRefreshViewController> weak = weakAs<DVRefreshViewController>();
    m_header = RefreshHeader::install(tableView(), [weak] {
        if (auto self = weak.lock()) {
            self->tableViewDidTriggerHeaderRefresh();
        }
    });
    m_header->setStateTextHidden(true);
    m_header->setAccessibilityIdentifier(kHeaderIdentifier);
}

void DVRefreshViewController::setShowRefreshFooter(bool show) {
    if (show == m_showRefreshFooter) {
        return;
    }
    m_showRefreshFooter = show;
    if (!show) {
        if (m_footer) {
            m_footer->uninstall();
            m_footer.reset();
        }
        return;
    }
    std::weak_ptr<DVRefreshViewController> weak = weakAs<DVRefreshViewController>();
    m_footer = RefreshFooter::install(tableView(), [weak] {
        if (auto self = weak.lock()) {
            self->tableViewDidTriggerFooterRefresh();
        }
    });
    m_footer->setNoMoreDataText(kNoMoreDataText);
    m_footer->setAccessibilityIdentifier(kFooterIdentifier);
}

View* DVRefreshViewController::refreshControl(const std::string& identifier) const {
    if (identifier == kHeaderIdentifier) {
        return m_header.get();
    }
    if (identifier == kFooterIdentifier) {
        return m_footer.get();
    }
    return nullptr;
}

void DVRefreshViewController::tableViewDidFinishTriggerHeader(bool isHeader, bool reload) {
    std::weak_ptr<DVRefreshViewController> weak = weakAs<DVRefreshViewController>();
    // The weak capture means a page that has been released by the next turn skips the work.
    DVMainQueue::loopFor(view()).post([weak, isHeader, reload] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // Failures pass reload false, so the rows and the table stay as they were.
        if (reload) {
            self->tableView().reloadData();
            // The footer reads the content's new size: laid out later, the old end would fire
            // another load at the next scroll step.
            self->tableView().layoutIfNeeded();
        }
        // Only a next-page finish clears the flag; a first-page request clears it when it is sent.
        if (!isHeader) {
            self->m_nextPageLoading = false;
        }
        if (isHeader && self->m_header) {
            self->m_header->endRefreshing();
        }
        // Example: page 3 of 3 gives more = false, so the footer is marked as at the end; page 2
        // of 3 lets it load again.
        settleFooter(self->m_footer.get(), isHeader, self->m_showRefreshFooter, self->m_totalPage > self->m_page);
    });
}

void DVRefreshViewController::settleFooter(RefreshFooter* footer, bool afterHeader, bool footerShown, bool more) {
    if (!footer || (afterHeader && !footerShown)) {
        return;
    }
    // Example: a pull-down that brings page 1 of 5 to a list whose footer was marked as at the end
    // goes to resetNoMoreData, so load-more works again.
    if (!more) {
        footer->endRefreshingWithNoMoreData();
    } else if (afterHeader) {
        footer->resetNoMoreData();
    } else {
        footer->endRefreshing();
    }
}

TableViewCellPtr DVRefreshViewController::cellForRow(TableView& tableView, IndexPath indexPath) {
    // A plain cell; subclasses that show rows override this.
    return tableView.dequeueReusableCell(kCellIdentifier, indexPath);
}

std::int32_t DVRefreshViewController::advancePage() {
    // Counts up before the request is sent; pageFailed takes the number back if the request fails.
    m_page += 1;
    return m_page;
}

void DVRefreshViewController::takeFirstPage(const Value& rows, std::int32_t nowPage, std::int32_t totalPage) {
    // Rows that are absent or null leave the list empty.
    m_dataSource.clear();
    if (rows.isArray()) {
        m_dataSource.insert(m_dataSource.end(), rows.array().begin(), rows.array().end());
    }
    // The counter follows the reply, not the page number 1 that was asked for.
    m_page = nowPage;
    m_totalPage = totalPage;
    firstPageTaken();
    // The footer appears only after a first page has come; if it is already shown, this changes
    // nothing.
    setShowRefreshFooter(true);
    // Treated as a header finish even when the load was not started by a pull.
    tableViewDidFinishTriggerHeader(true, true);
}

void DVRefreshViewController::takeNextPage(const Value& rows, std::int32_t nowPage) {
    if (rows.isArray()) {
        m_dataSource.insert(m_dataSource.end(), rows.array().begin(), rows.array().end());
    }
    m_page = nowPage;
    tableViewDidFinishTriggerHeader(false, true);
}

void DVRefreshViewController::pageFailed(bool isHeader, std::int32_t askedPage) {
    // The page that did not come is asked for again by the next load-more, not skipped (unless a
    // first page has set the counter anew meanwhile).
    if (!isHeader && m_page == askedPage && askedPage > 0) {
        m_page = askedPage - 1;
    }
    tableViewDidFinishTriggerHeader(isHeader, false);
}

namespace {

// A page's rows and counters, each of its type: a list of dictionaries (none when missing) and
// whole numbers within 32 bits (0 when missing); nothing, and one log line, when any is of another
// type, so that the page fails as a lost page does rather than show rows of the wrong shape.
struct PageRead {
    Value rows;
    std::int32_t nowPage = 0;
    std::int32_t totalPage = 0;
};

std::optional<std::int32_t> counterOf(const Value& value) {
    // A missing total counts as 0, so 0 > page is false and the footer shows that no page is left.
    if (value.isAbsent() || value.isNull()) {
        return 0;
    }
    const std::optional<std::int64_t> number = oskit::wholeNumberOf(value);
    // Values outside 32 bits refuse the page instead of being cut short by the cast.
    if (!number || *number < INT32_MIN || *number > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*number);
}

std::optional<PageRead> readPage(const std::string& path, const Value& rows, const Value& nowPage,
                                 const Value& totalPage) {
    // An empty array fits, because all_of is true on an empty range.
    const bool rowsFit = rows.isAbsent() || rows.isNull() ||
                         (rows.isArray() && std::all_of(rows.array().begin(), rows.array().end(),
                                                        [](const Value& row) { return row.isDictionary(); }));
    const std::optional<std::int32_t> now = counterOf(nowPage);
    const std::optional<std::int32_t> total = counterOf(totalPage);
    if (!rowsFit || !now || !total) {
        oskit::nsLog("The platform's server sent a page of %s that is refused: rows %s, page %s of %s",
                     path.c_str(), oskit::typeNameOf(rows), nowPage.description().c_str(),
                     totalPage.description().c_str());
        return std::nullopt;
    }
    return PageRead{rows, *now, *total};
}

}  // namespace

void DVRefreshViewController::takePage(const std::string& path, bool first, std::int32_t asked,
                                       const Value& rows, const Value& nowPage, const Value& totalPage) {
    std::optional<PageRead> page = readPage(path, rows, nowPage, totalPage);
    // The loop checks page on every pass, so the first refused row stops it; absent or null rows
    // are never read.
    for (std::size_t i = 0; page && page->rows.isArray() && i < page->rows.count(); ++i) {
        // The "row i" label names the row in the reader's refusal message.
        const oskit::ValueReader row(page->rows.at(i), "row " + std::to_string(i));
        readRow(row);
        if (row.refused()) {
            oskit::nsLog("The platform's server sent a page of %s that is refused: %s", path.c_str(),
                         row.refusal().c_str());
            page.reset();
        }
    }
    if (!page) {
        pageFailed(first, asked);
    } else if (first) {
        takeFirstPage(page->rows, page->nowPage, page->totalPage);
    } else {
        takeNextPage(page->rows, page->nowPage);
    }
}

void DVRefreshViewController::loadListPage(const std::string& path, Value parameters, bool first) {
    sendPage(path, std::move(parameters), first,
             [path](DVRefreshViewController& self, const Value& reply, bool isFirst, std::int32_t asked) {
                 // Replies in the bare shape keep the rows under "lists" with "now_page" and
                 // "total_page" beside them.
                 self.takePage(path, isFirst, asked, reply["lists"], reply["now_page"], reply["total_page"]);
             });
}

void DVRefreshViewController::loadStatusPage(const std::string& path, Value parameters, bool first, PageKeys keys) {
    sendPage(path, std::move(parameters), first,
             [path, keys = std::move(keys)](DVRefreshViewController& self, const Value& reply, bool isFirst,
                                            std::int32_t asked) {
                 // Only first pages are checked for a status. A refused one is not sent to
                 // pageFailed, so the rows and the counter are not touched.
                 if (isFirst && !DVReply::isSuccess(reply, "a")) {
                     DVToast(self.view(), DVReply::message(reply, "b"));
                     self.firstPageRefused();
                     return;
                 }
                 self.takePage(path, isFirst, asked, keys.rows(reply), keys.nowPage(reply),
                               isFirst ? keys.totalPage(reply) : Value());
             });
}

void DVRefreshViewController::sendPage(const std::string& path, Value parameters, bool first, Taker take) {
    // One pull, one page: a next page is not asked for again until the one on its way has landed.
    if (!first && m_nextPageLoading) {
        oskit::nsLogDebug("A next page is already on its way: this load waits for it");
        return;
    }
    // A first page always asks for 1; a next page moves the counter forward.
    const std::int32_t asked = first ? 1 : advancePage();
    if (first) {
        ++m_listRequest;
        // A next page still in flight for the old list will have its reply dropped, so its finish
        // never runs; without this reset the flag would stay set and block load-more for good.
        m_nextPageLoading = false;
    } else {
        m_nextPageLoading = true;
    }
    // Overwrites any "pagecode" the caller put in the parameters.
    parameters.set("pagecode", Value(asked));
    std::weak_ptr<DVRefreshViewController> weak = weakAs<DVRefreshViewController>();
    // A list asked for since (a tab switched quickly, say) may answer first: a later reply of an
    // earlier list would replace or extend it with rows of another filter.
    const auto current = [weak, list = m_listRequest]() -> std::shared_ptr<DVRefreshViewController> {
        std::shared_ptr<DVRefreshViewController> self = weak.lock();
        if (self && self->m_listRequest != list) {
            oskit::nsLogDebug("A page of a list asked for before the one shown is dropped");
            return nullptr;
        }
        return self;
    };
    QZNSdpNetTool::sharedTool().PostWithURLString(
        path, parameters,
        [current, first, asked, take = std::move(take)](const Value& reply) {
            if (auto self = current()) {
                take(*self, reply, first, asked);
            }
        },
        [current, first, asked](const oskit::net::HttpError&) {
            // A stale failure is dropped as well, so it never rolls back the counter of the list
            // now shown.
            if (auto self = current()) {
                self->pageFailed(first, asked);
            }
        });
}
