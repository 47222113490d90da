#include "platform_sdk/usercenter/DVStrategyVC.h"

#include "oskit/ui/ImageView.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/core/UIImageDVColor.h"
#include "platform_sdk/usercenter/DVStrategyCell.h"
#include "platform_sdk/usercenter/DVSuWebLink.h"

using namespace oskit::ui;
using oskit::Value;

void DVStrategyVC::viewDidLoad() {
    DVRefreshViewController::viewDidLoad();
    view().setBackgroundColor(Color::clear());
    tableView().registerClass<DVStrategyCell>(DVStrategyCell::kIdentifier);
    tableView().setBackgroundColor(Color::clear());
    // No pull-down header: the first reply installs the load-more footer.
    tableViewDidTriggerHeaderRefresh();
}

void DVStrategyVC::viewWillLayoutSubviews() {
    const Size size = view().bounds().size;
    tableView().setFrame(Rect(0, 0, size.width, size.height));
    tempView().setCenter(tableView().center());
}

View& DVStrategyVC::tempView() {
    if (!m_tempView) {
        m_tempView = std::make_shared<View>(Rect(0, 0, 200, 120));
        m_tempView->setBackgroundColor(Color::clear());
        auto picture = std::make_shared<ImageView>(UIImageDVColor::sdkImageNamed("dv_tab_noPic.png"));
        picture->setFrame(Rect(40, 0, 120, 95));
        auto note = std::make_shared<Label>(Rect(0, 100, 200, 20));
        note->setText(kEmptyText);
        note->setTextColor(Color::gray(1.0 / 3));
        note->setTextAlignment(TextAlignment::Center);
        note->setFont(Font::system(14));
        m_tempView->addSubview(picture);
        m_tempView->addSubview(note);
    }
    return *m_tempView;
}

void DVStrategyVC::loadPage(bool first) {
    ShareVale& share = *ShareVale::sharedInstance();
    loadListPage(DVPath::kGuides,
                 Value::dictionary({{"username", share.userName()},
                                    {"gid", share.gameID()},
                                    {"cpsId", share.chanelid()},
                                    {"type", "ios"},
                                    {"appid", share.appID()}}),
                 first);
}

void DVStrategyVC::tableViewDidTriggerHeaderRefresh() {
    loadPage(true);
}

void DVStrategyVC::tableViewDidTriggerFooterRefresh() {
    loadPage(false);
}

void DVStrategyVC::firstPageTaken() {
    // Only a first page decides whether the placeholder shows.
    if (dataSource().empty()) {
        view().addSubview(tempView().shared_from_this());
        tempView().setCenter(tableView().center());
    } else if (m_tempView) {
        m_tempView->removeFromSuperview();
    }
}

TableViewCellPtr DVStrategyVC::cellForRow(TableView& table, IndexPath indexPath) {
    auto cell = std::static_pointer_cast<DVStrategyCell>(table.dequeueReusableCell(DVStrategyCell::kIdentifier, indexPath));
    cell->setDic(dataSource().at(static_cast<std::size_t>(indexPath.row)));
    return cell;
}

void DVStrategyVC::didSelectRow(TableView&, IndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= dataSource().size()) {
        return;
    }
    const Value& url = dataSource()[row]["openurl"];
    DVSuWebLink::push(*this, "", url.isString() ? url.string() : std::string());
}
