/*
 * Builds the review list page on top of DVPingListVC: a banner that opens the commenting rules, a
 * heading with a drop-down sort menu, the table of DVPingCell rows and the input bar. The sort
 * choice lives in m_flag, which listParameters sends as "px", and each menu choice reloads the
 * first page. The banner, heading and menu are made lazily on first access and kept in the
 * controller. layoutPage stacks the parts in fixed bands and gives the table whatever height is
 * left above the bar.
 */
#include "platform_sdk/usercenter/DVPingVC.h"

#include "oskit/ui/GestureRecognizer.h"
#include "oskit/ui/NavigationController.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/TableViewCell.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/core/UIImageDVColor.h"
#include "platform_sdk/usercenter/DVPingCells.h"
#include "platform_sdk/usercenter/DVPingTwoVC.h"
#include "platform_sdk/usercenter/DVSuWebLink.h"

using namespace oskit::ui;
using oskit::Value;

void DVPingVC::viewDidLoad() {
    // The base call adds the table first, so the banner, heading and bar added after it are drawn
    // above it.
    DVPingListVC::viewDidLoad();
    view().setBackgroundColor(Color::clear());
    view().addSubview(picView().shared_from_this());
    // Kept in step with the menu's selected index 1, so the first load asks for the same order the
    // menu shows.
    m_flag = 1;
    // Set before topView() is first called, because topView builds menu(), which reads m_menuArr;
    // menu() has a fallback for the case where it is called before this line.
    m_menuArr = {"按时间", "按热度"};
    view().addSubview(topView().shared_from_this());
    tableView().registerClass<DVPingCell>(DVPingCell::kIdentifier);
    tableView().setBackgroundColor(Color::clear());
    setShowRefreshHeader(true);
    // The header is installed first, then the first page is loaded right away instead of waiting
    // for a pull.
    tableViewDidTriggerHeaderRefresh();
    // Added last so the bar sits above the table and the banner.
    view().addSubview(inputView().shared_from_this());
}

ImageView& DVPingVC::picView() {
    if (!m_picView) {
        m_picView = std::make_shared<ImageView>(UIImageDVColor::sdkImageNamed("dv_tab_ping_topPic.png"));
        m_picView->setContentMode(ContentMode::ScaleAspectFit);
        m_picView->setUserInteractionEnabled(true);
        // A tap on the banner opens the rules page through goToRoleVC.
        m_picView->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { goToRoleVC(); }));
    }
    return *m_picView;
}

View& DVPingVC::topView() {
    if (!m_topView) {
        // The width comes from the view at first access; layoutPage sets the real frame on every
        // layout pass.
        m_topView = std::make_shared<View>(Rect(0, 0, view().bounds().size.width, kHeadingHeight));
        auto heading = std::make_shared<Label>(Rect(16, 0, 100, kHeadingHeight));
        heading->setText("游戏点评");
        heading->setTextColor(Color::black());
        heading->setFont(Font::named("PingFangSC-Medium", 15));
        m_topView->addSubview(heading);
        m_topView->addSubview(menu().shared_from_this());
    }
    return *m_topView;
}

DropDownMenu& DVPingVC::menu() {
    if (!m_menu) {
        // Placed against the main screen's width, not the heading's: 80 points wide and 16 from
        // the right, so a 375-point screen gives x 279. layoutPage does not move it.
        m_menu = std::make_shared<DropDownMenu>(Rect(Screen::main().size().width - 80 - 16, 0, 80, kHeadingHeight));
        m_menu->setBackgroundColor(Color::clear());
        m_menu->setBorder(0, Color::clear());
        m_menu->setItems(m_menuArr.empty() ? std::vector<std::string>{"按时间", "按热度"} : m_menuArr);
        m_menu->setRowHeight(30);
        // Index 1 matches the initial m_flag of 1.
        m_menu->setSelectedIndex(1);
        m_menu->setFont(Font::boldSystem(12));
        m_menu->setTitleColor(Color::gray(1.0 / 3));
        m_menu->setImage(UIImageDVColor::sdkImageNamed("dv_tab_autoArrow.png"));
        m_menu->setTitleEdgeInsets({0, 15, 0, 0});
        // Options centred in dark grey on light grey, between white lines, without a check mark.
        m_menu->setShowsCheckmark(false);
        m_menu->setItemTextAlignment(TextAlignment::Center);
        m_menu->setItemFont(Font::system(12));
        m_menu->setItemSeparatorColor(Color::white());
        m_menu->styleRow = [](TableViewCell& row, int) {
            row.textLabel().setTextColor(Color::gray(1.0 / 3));
            row.setBackgroundColor(Color::gray(240.0 / 255));
        };
        // The row index becomes m_flag directly, so the item order must match the server's "px"
        // values.
        m_menu->onSelect = [this](int index, const std::string&) { selectSort(index); };
    }
    return *m_menu;
}

void DVPingVC::selectSort(int index) {
    m_flag = index;
    // Reloads from the first page; listParameters now carries the new px.
    tableViewDidTriggerHeaderRefresh();
}

void DVPingVC::viewWillLayoutSubviews() {
    layoutPage();
}

void DVPingVC::viewDidAppear(bool animated) {
    DVPingListVC::viewDidAppear(animated);
    // Also lays the page out once the view is on screen, in addition to each layout pass that
    // viewWillLayoutSubviews forwards.
    layoutPage();
}

// Fixed bands: banner 0–44, heading 54–84, table from 84 down to the bar. Example: a 667-point
// view with a 50-point bar that is not editing puts the bar at y 617 and gives the table 617 − 84
// = 533.
void DVPingVC::layoutPage() {
    const Size size = view().bounds().size;
    DVInputView& bar = inputView();
    // A bar raised over the keyboard stays where it is.
    if (!bar.isEditing()) {
        const double h = bar.heightThatFits();
        bar.setBarFrame(Rect(0, size.height - h, size.width, h));
    }
    picView().setFrame(Rect(0, 0, size.width, kBannerHeight));
    topView().setFrame(Rect(0, kHeadingY, size.width, kHeadingHeight));
    // While editing, the bar's frame is raised over the keyboard, so the bottom edge is taken from
    // its resting position instead; the table keeps its size rather than shrinking to the raised
    // bar.
    const double bottom = bar.isEditing() ? size.height - bar.heightThatFits() : bar.frame().origin.y;
    // Clamped at zero so a view shorter than 84 points plus the bar never gets a negative height.
    tableView().setFrame(Rect(0, kTableY, size.width, std::max(0.0, bottom - kTableY)));
}

const char* DVPingVC::listPath() const {
    return DVPath::kComments;
}

// The shared session's identity keys plus the sort order; px is the only value that comes from
// this page.
Value DVPingVC::listParameters() const {
    ShareVale& share = *ShareVale::sharedInstance();
    return Value::dictionary({{"appid", share.appID()},
                              {"gid", share.gameID()},
                              {"username", share.userName()},
                              {"cpsId", share.chanelid()},
                              {"px", m_flag}});
}

// The same identity keys as the list request, without the sort key.
Value DVPingVC::commitParameters() const {
    ShareVale& share = *ShareVale::sharedInstance();
    return Value::dictionary(
        {{"gid", share.gameID()}, {"username", share.userName()}, {"appid", share.appID()}, {"cpsId", share.chanelid()}});
}

TableViewCellPtr DVPingVC::cellForRow(TableView& table, IndexPath indexPath) {
    // The cast relies on viewDidLoad registering DVPingCell under kIdentifier.
    auto cell = std::static_pointer_cast<DVPingCell>(table.dequeueReusableCell(DVPingCell::kIdentifier, indexPath));
    cell->setModel(modelAt(indexPath.row));
    // Each cell gets a weak link back to this controller.
    cell->setMyVC(weakAs<DVPingVC>());
    return cell;
}

std::optional<double> DVPingVC::heightForRow(TableView& table, IndexPath indexPath) {
    const auto model = modelAt(indexPath.row);
    // A row with no model gets a height of 0; otherwise the cell measures the model at the table's
    // current width.
    return model ? DVPingCell::heightFor(*model, table.bounds().size.width) : 0.0;
}

void DVPingVC::didSelectRow(TableView&, IndexPath indexPath) {
    const auto model = modelAt(indexPath.row);
    NavigationController* navigation = navigationController();
    // Does nothing for a row with no model, or when the page is not inside a navigation
    // controller.
    if (!model || !navigation) {
        return;
    }
    auto detail = std::make_shared<DVPingTwoVC>();
    detail->setHeadModel(model);
    navigation->pushViewController(detail, true);
}

void DVPingVC::goToRoleVC() {
    // Pushes the platform web page for the rules under its title.
    DVSuWebLink::pushPlatformPage(*this, "评论规则", "Agreement/yz");
}
