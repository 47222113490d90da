/*
 * Shows the game's server list one page at a time. initUI starts things with loadPage(true), which
 * asks for page 1. When readServerPage accepts the reply, the rows are replaced, the explanation
 * header is shown or hidden, now_page and total_page are recorded, and the load-more footer is
 * installed. Each footer pull advances m_page and asks for that page, and m_nextPageLoading
 * refuses further pulls meanwhile. pageFailed undoes the advance, and every outcome ends in
 * tableViewDidFinishTriggerHeader, which reloads and settles the footer on the view's main loop.
 */
#include "platform_sdk/usercenter/DVServerVC.h"

#include "oskit/foundation/Log.h"
#include "oskit/foundation/ValueReader.h"
#include "oskit/ui/InterfaceRegistry.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/LayoutCallbackView.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVReply.h"
#include "platform_sdk/core/QZNSdpNetTool.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/usercenter/DVMainQueue.h"
#include "platform_sdk/usercenter/DVRefreshViewController.h"
#include "platform_sdk/usercenter/DVServerCell.h"

using namespace oskit::ui;
using oskit::Value;

namespace {

// A page of servers, every member the list reads of its type; one of another type fails the page
// as a lost one does.
bool readServerPage(const oskit::ValueReader& reply) {
    reply.boolean("auto");
    reply.wholeNumber("now_page");
    reply.wholeNumber("total_page");
    // Rows are checked only when a list is there; without one the loop reads nothing.
    for (const oskit::ValueReader& row : reply.objects("lists").value_or(std::vector<oskit::ValueReader>())) {
        row.text("servername");
        row.text("day");
        row.text("hour");
        row.boolean("status");
    }
    return true;
}

}  // namespace

void DVServerVC::registerInterfaces() {
    InterfaceRegistry::shared().registerController(kStoryboard, kIdentifier,
                                                   [] { return std::make_shared<DVServerVC>(); });
}

// This needs the controller to be owned by a shared_ptr, which the registered factory gives it.
// Callbacks hold the weak pointer, so a reply that arrives after the controller is gone is
// dropped.
std::weak_ptr<DVServerVC> DVServerVC::weakSelf() {
    return std::static_pointer_cast<DVServerVC>(shared_from_this());
}

void DVServerVC::viewDidLoad() {
    ViewController::viewDidLoad();
    initUI();
}

void DVServerVC::loadView() {
    // The table fills the page whatever frame the page gets (a child of the welfare centre gets
    // its frame from there).
    auto root = std::make_shared<LayoutCallbackView>(window() ? window()->bounds() : Screen::main().bounds());
    LayoutCallbackView* raw = root.get();
    // The closure is stored in root, so it takes a raw pointer rather than root's shared_ptr,
    // which would keep root alive through itself. m_tableView is still null here because initUI
    // runs later, from viewDidLoad.
    root->onLayout = [this, raw] {
        if (m_tableView) {
            m_tableView->setFrame(raw->bounds());
        }
    };
    setView(root);
}

void DVServerVC::initUI() {
    view().setBackgroundColor(Color::clear());
    m_tableView = std::make_shared<TableView>(view().bounds());
    m_tableView->registerClass<DVServerCell>(DVServerCell::kIdentifier);
    m_tableView->setBackgroundColor(Color::clear());
    m_tableView->setRowHeight(44);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    view().addSubview(m_tableView);
    tableViewDidTriggerHeaderRefresh();
}

// The header is built once, at the view's width on first call. The title (y 10, 16 high) and the
// wrapped detail (y 36, 40 high) end at 76, inside the 80-point kHeadHeight.
View& DVServerVC::headView() {
    if (!m_headView) {
        const double width = view().bounds().size.width;
        m_headView = std::make_shared<View>(Rect(0, 0, width, kHeadHeight));
        auto title = std::make_shared<Label>(Rect(0, 10, width, 16));
        title->setText("开服说明：动态开服");
        title->setTextColor(Color::black());
        title->setFont(Font::boldSystem(15));
        title->setTextAlignment(TextAlignment::Center);
        auto detail = std::make_shared<Label>(Rect(0, 36, width, 40));
        detail->setText("动态开服即上一区服玩家人数达到要求后自动开启下一区服，请以游戏内具体区服为准");
        detail->setFont(Font::system(14));
        detail->setTextColor(Color::gray(1.0 / 3));
        detail->setTextAlignment(TextAlignment::Center);
        detail->setNumberOfLines(0);
        m_headView->addSubview(title);
        m_headView->addSubview(detail);
    }
    return *m_headView;
}

void DVServerVC::setShowRefreshFooter(bool show) {
    // Asking for the state already in force does nothing, so repeated first-page successes install
    // the footer only once.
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
    std::weak_ptr<DVServerVC> weak = weakSelf();
    m_footer = RefreshFooter::install(*m_tableView, [weak] {
        if (std::shared_ptr<DVServerVC> self = weak.lock()) {
            self->tableViewDidTriggerFooterRefresh();
        }
    });
    m_footer->setNoMoreDataText(kNoMoreDataText);
    m_footer->setAccessibilityIdentifier(DVRefreshViewController::kFooterIdentifier);
}

void DVServerVC::tableViewDidTriggerHeaderRefresh() {
    loadPage(true);
}

void DVServerVC::tableViewDidTriggerFooterRefresh() {
    // One pull, one page: the page on its way lands first.
    if (m_nextPageLoading) {
        oskit::nsLogDebug("A next page of the server list is already on its way");
        return;
    }
    // The page is advanced before the request; pageFailed takes it back if that page does not
    // arrive.
    m_page += 1;
    loadPage(false);
}

void DVServerVC::loadPage(bool first) {
    // Only a next-page load sets the flag; a first-page load clears it.
    m_nextPageLoading = !first;
    Value parameters = Value::dictionary({});
    parameters.set("gid", ShareVale::sharedInstance()->gameID());
    parameters.set("pagecode", Value(first ? 1 : m_page));
    std::weak_ptr<DVServerVC> weak = weakSelf();
    QZNSdpNetTool::sharedTool().PostWithURLString(
        DVPath::kServerList, parameters,
        [weak, first](const Value& reply) {
            std::shared_ptr<DVServerVC> self = weak.lock();
            if (!self) {
                return;
            }
            // readServerPage checks the shape of the page. A refused or misshapen reply takes the
            // same path as a network error.
            if (!DVReply::readSuccess(reply, readServerPage)) {
                self->pageFailed(first);
                return;
            }
            if (first) {
                // Rows are emptied before the new page is appended, and the explanation header is
                // shown only when "auto" is true. m_totalPage is set only in this branch, from the
                // first page.
                self->m_dataSource.clear();
                self->m_tableView->setTableHeaderView(reply["auto"].boolValue() ? self->headView().shared_from_this()
                                                                                 : nullptr);
                self->appendRows(reply);
                // m_page follows the server's now_page. With total_page 3, m_page is 1 after page
                // 1, a pull makes it 2 and the reply confirms 2. After page 3, 3 > 3 is false and
                // the footer reports no more data.
                self->m_page = reply["now_page"].intValue();
                self->m_totalPage = reply["total_page"].intValue();
                self->setShowRefreshFooter(true);
            } else {
                self->appendRows(reply);
                self->m_page = reply["now_page"].intValue();
            }
            self->tableViewDidFinishTriggerHeader(first, true);
        },
        [weak, first](const oskit::net::HttpError&) {
            if (std::shared_ptr<DVServerVC> self = weak.lock()) {
                self->pageFailed(first);
            }
        });
}

void DVServerVC::pageFailed(bool first) {
    // The page that did not come is asked for again next time, not skipped.
    if (!first) {
        // If m_page is 2 and page 2 fails, m_page returns to 1 and the next pull asks for 2 again.
        // Rows stay as they were, so there is no reload.
        m_page -= 1;
    }
    tableViewDidFinishTriggerHeader(first, false);
}

void DVServerVC::appendRows(const Value& reply) {
    // A "lists" that is not an array adds nothing; after a first load this leaves the list empty.
    if (!reply["lists"].isArray()) {
        return;
    }
    for (const Value& row : reply["lists"].array()) {
        m_dataSource.push_back(row);
    }
}

void DVServerVC::tableViewDidFinishTriggerHeader(bool isHeader, bool reload) {
    std::weak_ptr<DVServerVC> weak = weakSelf();
    // Runs a turn later on the view's main loop, and only if the controller still exists.
    DVMainQueue::loopFor(view()).post([weak, isHeader, reload] {
        std::shared_ptr<DVServerVC> self = weak.lock();
        if (!self) {
            return;
        }
        if (reload) {
            self->m_tableView->reloadData();
            // The footer reads the content's new size, not the old end.
            self->m_tableView->layoutIfNeeded();
        }
        if (!isHeader) {
            // The flag is cleared here rather than when the reply arrives, so pulls stay refused
            // until the table has been reloaded.
            self->m_nextPageLoading = false;
        }
        // No pull-down header here: only the footer's state follows.
        DVRefreshViewController::settleFooter(self->m_footer.get(), isHeader, self->m_showRefreshFooter,
                                              self->m_totalPage > self->m_page);
    });
}

TableViewCellPtr DVServerVC::cellForRow(TableView& tableView, IndexPath indexPath) {
    auto cell = std::static_pointer_cast<DVServerCell>(tableView.dequeueReusableCell(DVServerCell::kIdentifier, indexPath));
    cell->setDic(m_dataSource.at(static_cast<std::size_t>(indexPath.row)));
    return cell;
}
