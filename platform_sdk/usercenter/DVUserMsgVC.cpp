/*
 * Runs the message list on the refresh controller base. A header refresh loads the first page, a
 * footer refresh loads the next one, and rows are drawn from the base's data source. Selecting a
 * row pushes its web page and, if the message is unread, posts a read report. A confirmed reply
 * updates that row in place and calls the refresh block.
 */
#include "platform_sdk/usercenter/DVUserMsgVC.h"

#include "oskit/ui/NavigationController.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVSuWebPage.h"
#include "platform_sdk/core/QZNSdpNetTool.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/usercenter/DVUserMsgCell.h"

using namespace oskit::ui;
using oskit::Value;

void DVUserMsgVC::viewDidLoad() {
    DVRefreshViewController::viewDidLoad();
    navTitleL()->setText("消息中心");
    navTitleL()->sizeToFit();
    tableView().registerClass<DVUserMsgCell>(DVUserMsgCell::kIdentifier);
    tableView().setRowHeight(kRowHeight);
    // Starts the first load at once, without waiting for a pull.
    tableViewDidTriggerHeaderRefresh();
}

void DVUserMsgVC::viewWillLayoutSubviews() {
    const Size size = view().bounds().size;
    const double top = contentTop();
    // The table starts under contentTop, and its height is clamped at zero.
    tableView().setFrame(Rect(0, top, size.width, std::max(0.0, size.height - top)));
}

void DVUserMsgVC::tableViewDidTriggerHeaderRefresh() {
    loadPage(true);
}

void DVUserMsgVC::tableViewDidTriggerFooterRefresh() {
    loadPage(false);
}

// The three readers pick the rows, the current page and the total out of a reply for the base's
// paging.
void DVUserMsgVC::loadPage(bool first) {
    ShareVale& share = *ShareVale::sharedInstance();
    Value parameters = Value::dictionary({});
    parameters.set("username", share.userName());
    parameters.set("channel", share.chanelid());
    // "allnum" is taken as the page total, as the server sends it.
    loadStatusPage(DVPath::kMessageList, parameters, first,
                   {[](const Value& reply) { return reply["c"]; }, [](const Value& reply) { return reply["nowpage"]; },
                    [](const Value& reply) { return reply["allnum"]; }});
}

TableViewCellPtr DVUserMsgVC::cellForRow(TableView& table, IndexPath indexPath) {
    auto cell =
        std::static_pointer_cast<DVUserMsgCell>(table.dequeueReusableCell(DVUserMsgCell::kIdentifier, indexPath));
    // at() checks the row index against the loaded data.
    cell->setModel(DVUserMsgModel::fromValue(dataSource().at(static_cast<std::size_t>(indexPath.row))));
    return cell;
}

void DVUserMsgVC::didSelectRow(TableView&, IndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Ignores a tap on a row beyond the loaded data.
    if (row >= dataSource().size()) {
        return;
    }
    const DVUserMsgModel model = DVUserMsgModel::fromValue(dataSource()[row]);
    // The same options as an ordinary web link: the message title and address, with true and false
    // for the two flags.
    std::shared_ptr<ViewController> page = DVSuWebPage::instantiate({model.title, model.url, true, false});
    if (page && navigationController()) {
        navigationController()->pushViewController(page, true);
    }
    // The flag changes only on a confirmed report: a second tap before the reply reports again.
    if (!model.isRead()) {
        readNews(model.msgId, indexPath);
    }
}

void DVUserMsgVC::readNews(const Value& msgId, IndexPath indexPath) {
    Value parameters = Value::dictionary({});
    parameters.set("id", msgId);
    parameters.set("username", ShareVale::sharedInstance()->userName());
    // Held weakly, so a reply that arrives after the list has gone does nothing.
    std::weak_ptr<DVUserMsgVC> weak = weakAs<DVUserMsgVC>();
    QZNSdpNetTool::sharedTool().PostWithURLString(
        DVPath::kReadMessage, parameters,
        [weak, msgId, indexPath](const Value& reply) {
            auto self = weak.lock();
            // Only a reply whose "a" is 1 counts as confirmation. Other replies and network errors
            // change nothing.
            if (!self || reply["a"].intValue() != 1) {
                return;
            }
            // The list may have been reloaded meanwhile: mark the row only if it still holds this message.
            auto& rows = self->dataSource();
            const auto at = static_cast<std::size_t>(indexPath.row);
            if (at < rows.size() && rows[at]["id"] == msgId) {
                // Setting status to "1" marks the stored row read, so the reloaded row is drawn
                // without its dot.
                rows[at].set("status", "1");
                self->tableView().reloadRows({indexPath});
            }
            if (self->m_refreshBlock) {
                // The block is copied before the call, so it can replace refreshBlock without
                // destroying the function that is running.
                const std::function<void()> block = self->m_refreshBlock;
                block();
            }
        },
        [](const oskit::net::HttpError&) {});
}

void DVUserMsgVC::readRow(const oskit::ValueReader& row) const {
    // Runs the model's reads on the row; the model itself is not kept.
    DVUserMsgModel::fromValue(row);
}
