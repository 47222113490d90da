/*
 * Lists the game's activity posts through DVRefreshViewController's paging. Both refresh triggers
 * build the same parameters from ShareVale and pass them to loadListPage. first is true for the
 * header refresh, which is also the load viewDidLoad starts, and false for the footer. After a
 * first page, firstPageTaken adds or removes the lazily made empty view. Rows use DVActivityCell,
 * and a tapped row pushes a web page for its openurl. The virtual hooks let a subclass change the
 * path, empty text, pull-down and cell.
 */
#include "platform_sdk/usercenter/DVActivityVC.h"

#include "oskit/ui/ImageView.h"
#include "oskit/ui/InterfaceRegistry.h"
#include "oskit/ui/NavigationController.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVSuWebPage.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/core/UIImageDVColor.h"
#include "platform_sdk/usercenter/DVActivityCell.h"
#include "platform_sdk/views/DVToast.h"

using namespace oskit::ui;
using oskit::Value;

void DVActivityVC::registerInterfaces() {
    InterfaceRegistry::shared().registerController(kStoryboard, kIdentifier, [] { return std::make_shared<DVActivityVC>(); });
}

void DVActivityVC::viewDidLoad() {
    DVRefreshViewController::viewDidLoad();
    view().setBackgroundColor(Color::clear());
    tableView().setBackgroundColor(Color::clear());
    registerCells();
    // The first page loads at once, without waiting for a pull.
    setShowRefreshHeader(pullsDown());
    tableViewDidTriggerHeaderRefresh();
}

View& DVActivityVC::tempView() {
    // Made once, and the label takes emptyText() only at that moment.
    if (!m_tempView) {
        m_tempView = std::make_shared<View>(Rect(0, 0, 200, 120));
        m_tempView->setBackgroundColor(Color::clear());
        m_tempView->setAccessibilityIdentifier("activity_empty");
        auto picture = std::make_shared<ImageView>(UIImageDVColor::sdkImageNamed("dv_tab_noPic.png"));
        picture->setFrame(Rect(40, 0, 120, 95));
        auto label = std::make_shared<Label>(Rect(0, 100, 200, 20));
        label->setText(emptyText());
        label->setTextColor(Color::gray(1.0 / 3));
        label->setTextAlignment(TextAlignment::Center);
        label->setFont(Font::system(14));
        m_tempView->addSubview(picture);
        m_tempView->addSubview(label);
    }
    return *m_tempView;
}

void DVActivityVC::viewWillLayoutSubviews() {
    const Size size = view().bounds().size;
    tableView().setFrame(Rect(0, 0, size.width, size.height));
    // Recentred on every layout so it stays in the middle of the table when the size changes. The
    // call also creates the view if it does not exist yet.
    tempView().setCenter(tableView().center());
}

void DVActivityVC::tableViewDidTriggerHeaderRefresh() {
    loadPage(true);
}

void DVActivityVC::tableViewDidTriggerFooterRefresh() {
    loadPage(false);
}

void DVActivityVC::loadPage(bool first) {
    ShareVale& share = *ShareVale::sharedInstance();
    Value parameters = Value::dictionary({});
    parameters.set("username", share.userName());
    parameters.set("gid", share.gameID());
    parameters.set("cpsId", share.chanelid());
    parameters.set("appid", share.appID());
    parameters.set("type", "ios");
    // The path comes from the virtual listPath(), so a subclass reuses these parameters against
    // its own list.
    loadListPage(listPath(), parameters, first);
}

const char* DVActivityVC::listPath() const {
    return DVPath::kActivities;
}

const char* DVActivityVC::cellIdentifier() const {
    return DVActivityCell::kIdentifier;
}

void DVActivityVC::registerCells() {
    tableView().registerClass<DVActivityCell>(DVActivityCell::kIdentifier);
}

void DVActivityVC::firstPageTaken() {
    if (dataSource().empty()) {
        // shared_from_this works here because m_tempView owns the view through a shared_ptr.
        view().addSubview(tempView().shared_from_this());
    } else {
        tempView().removeFromSuperview();
    }
}

TableViewCellPtr DVActivityVC::cellForRow(TableView& table, IndexPath indexPath) {
    auto cell =
        std::static_pointer_cast<DVActivityCell>(table.dequeueReusableCell(cellIdentifier(), indexPath));
    // at() throws for a row past the data. numberOfRows reports the same size, so rows stay in
    // range.
    cell->setDic(dataSource().at(static_cast<std::size_t>(indexPath.row)));
    return cell;
}

std::optional<double> DVActivityVC::heightForRow(TableView& table, IndexPath) {
    // Every row has the same height, derived from the table's width.
    return DVActivityCell::heightForWidth(table.bounds().size.width);
}

void DVActivityVC::didSelectRow(TableView&, IndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Rows outside the data are ignored.
    if (row >= dataSource().size()) {
        return;
    }
    std::shared_ptr<ViewController> page = DVSuWebPage::instantiate({"", DVTextOf(dataSource()[row]["openurl"]), true, false});
    // Nothing is pushed when the page cannot be made or there is no navigation controller.
    if (page && navigationController()) {
        navigationController()->pushViewController(page, true);
    }
}

void DVActivityVC::readRow(const oskit::ValueReader& row) const {
    // What an activity's cell shows and the page it opens.
    for (const char* key : {"flag", "flag_color", "post_title", "post_date", "openurl"}) {
        // These five keys are read as text: the ones setDic and didSelectRow use.
        row.text(key);
    }
}
