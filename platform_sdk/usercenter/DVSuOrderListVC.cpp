/*
 * Runs a booking list. viewDidLoad sets the title, registers the cell and starts the first load.
 * The header and footer callbacks pass this list's path and the account's parameters to
 * loadListPage. Each row's dictionary is read into a fresh DVSuOrderModel when its cell is filled.
 */
#include "platform_sdk/usercenter/DVSuOrderListVC.h"

#include "oskit/app/UrlOpener.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/usercenter/DVSuOrderCell.h"

using namespace oskit::ui;
using oskit::Value;

DVSuOrderListVC::DVSuOrderListVC(std::string title, std::string path)
    : m_title(std::move(title)), m_path(std::move(path)) {}

void DVSuOrderListVC::viewDidLoad() {
    DVRefreshViewController::viewDidLoad();
    navTitleL()->setText(m_title);
    navTitleL()->sizeToFit();
    view().setBackgroundColor(Color::white());
    tableView().registerClass<DVSuOrderCell>(DVSuOrderCell::kIdentifier);
    tableView().setRowHeight(kRowHeight);
    // The first page is requested as soon as the view loads, by calling the header refresh
    // directly rather than waiting for a pull.
    tableViewDidTriggerHeaderRefresh();
}

void DVSuOrderListVC::viewWillLayoutSubviews() {
    // The table starts under the navigation bar: at the top where the view starts below the bar,
    // else after the bar's room (88 with a home indicator, 64 else).
    const Window* key = Window::keyWindow();
    const bool notched = key && key->safeAreaInsets().bottom > 0;
    // For example, a view that starts at window y 0 on a device with a bottom safe inset puts the
    // table at 88; one that starts lower puts it at 0.
    const double top = view().frameInWindow().origin.y > 0 ? 0 : (notched ? 88 : 64);
    const Size size = view().bounds().size;
    tableView().setFrame(Rect(0, top, size.width, std::max(0.0, size.height - top)));
}

void DVSuOrderListVC::loadPage(bool first) {
    ShareVale& share = *ShareVale::sharedInstance();
    // The same three parameters go with every page; `first` is true from the header refresh and
    // false from the footer.
    loadListPage(m_path,
                 Value::dictionary({{"username", share.userName()}, {"type", "ios"}, {"cpsId", share.chanelid()}}),
                 first);
}

TableViewCellPtr DVSuOrderListVC::cellForRow(TableView& table, IndexPath indexPath) {
    auto cell = std::static_pointer_cast<DVSuOrderCell>(table.dequeueReusableCell(DVSuOrderCell::kIdentifier, indexPath));
    // The model is read again from dataSource each time a cell is filled; at() throws
    // std::out_of_range if the row lies beyond the data.
    cell->setModel(DVSuOrderModel::fromValue(dataSource().at(static_cast<std::size_t>(indexPath.row))));
    return cell;
}

void DVSuOrderListVC::didSelectRow(TableView& table, IndexPath indexPath) {
    table.deselectRow(indexPath, true);
    const Value& box = ShareVale::sharedInstance()->iosWapBoxUrl;
    // A missing or non-string box address, or an empty one, leaves the tap with nothing to do
    // beyond the deselection.
    const std::string url = box.isString() ? box.string() : std::string();
    if (!url.empty()) {
        oskit::UrlOpener::shared().openURL(url);
    }
}

void DVSuOrderListVC::readRow(const oskit::ValueReader& row) const {
    // The model is discarded; only the checks made while reading, such as the refuse on a bad fuli
    // entry, have any effect.
    DVSuOrderModel::fromValue(row);
}
