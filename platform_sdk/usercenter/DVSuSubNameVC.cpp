/*
 * Runs the sub-account management page: the header, list and two buttons are built in code, placed
 * again on each layout of the root view, and the list is filled from one server request. Renaming
 * a row and adding a sub-account both go through askForName's alert, then a POST, and on success
 * through loadData again, which replaces the whole list. Each network and cell callback holds only
 * a weak pointer to the page, so a reply that arrives after the page is gone does nothing. The
 * logout button does no work of its own and only calls the block its owner set.
 */
#include "platform_sdk/usercenter/DVSuSubNameVC.h"
#include "platform_sdk/usercenter/DVValueText.h"

#include "oskit/text/TextLayout.h"
#include "oskit/ui/AlertController.h"
#include "oskit/ui/InterfaceRegistry.h"
#include "oskit/ui/LayoutCallbackView.h"
#include "oskit/ui/ProgressHUD.h"
#include "oskit/ui/TextField.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVReply.h"
#include "platform_sdk/core/NetWorkManager.h"
#include "platform_sdk/core/QZNMessage.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageDVColor.h"
#include "platform_sdk/core/UIImageViewDVExtension.h"
#include "platform_sdk/usercenter/DVSuSuNameCell.h"

using namespace oskit::ui;
using oskit::Value;

namespace {

constexpr double kSubNameVCMargin = 15;
constexpr double kHeaderHeight = 80;
constexpr double kSubNameVCIconSide = 50;
constexpr double kSubNameVCButtonHeight = 44;
// The buttons' rounded backgrounds: one small picture stretched between its corners.
constexpr double kButtonCap = 10;

// Builds the two bottom buttons. The background may be null, as it is for the logout button, which
// gets a plain white fill and corner radius instead.
std::shared_ptr<Button> bottomButton(const char* title, const Color& titleColour, ImagePtr background) {
    auto button = std::make_shared<Button>();
    button->setTitle(title);
    button->setTitleColor(titleColour);
    button->setFont(Font::boldSystem(16));
    button->setBackgroundImage(std::move(background));
    return button;
}

}  // namespace

void DVSuSubNameVC::registerInterfaces() {
    // The factory gives the page shared ownership from the start, which weakSelf's
    // shared_from_this depends on.
    InterfaceRegistry::shared().registerController(kStoryboard, kIdentifier,
                                                   [] { return std::make_shared<DVSuSubNameVC>(); });
}

std::weak_ptr<DVSuSubNameVC> DVSuSubNameVC::weakSelf() {
    // Works only once the page is owned by a shared_ptr, as the registered factory makes it.
    return std::static_pointer_cast<DVSuSubNameVC>(shared_from_this());
}

void DVSuSubNameVC::loadView() {
    // Sized to the window when the page already has one, and to the screen before then. layout()
    // sets the real frames later.
    auto root = std::make_shared<LayoutCallbackView>(window() ? window()->bounds() : Screen::main().bounds());
    // Every layout pass of the root re-runs layout(), so the frames follow any change in the
    // view's size.
    root->onLayout = [this] { layout(); };
    setView(root);
}

void DVSuSubNameVC::viewDidLoad() {
    ViewController::viewDidLoad();
    initUI();
}

// Builds every part once and adds it to the view, then starts the first load. The frames come from
// layout(), not from here.
void DVSuSubNameVC::initUI() {
    setTitle("小号管理");
    // The same grey fills the page and the table, so the table blends into the background between
    // its cards.
    const Color grey = Color::gray(245.0 / 255);
    view().setBackgroundColor(grey);

    m_headerView = std::make_shared<View>();
    m_headerView->setBackgroundColor(Color::white());
    m_headerView->setCornerRadius(10);
    m_iconView = std::make_shared<ImageView>();
    // A radius of half the 50-point side makes the icon a circle.
    m_iconView->setCornerRadius(kSubNameVCIconSide / 2);
    m_iconView->setClipsToBounds(true);
    m_nameL = std::make_shared<Label>();
    m_nameL->setFont(Font::boldSystem(16));
    m_nameL->setTextColor(UIColorDVHex::colorWithHexString("#333333"));
    m_headerView->addSubview(m_iconView);
    m_headerView->addSubview(m_nameL);
    // m_iconUrl is read only here, so setIconUrl must be called before the view loads to have any
    // effect. dv_noPic.png is the placeholder picture.
    UIImageViewDVExtension::setGameIconWithUrlStr(*m_iconView, m_iconUrl, "dv_noPic.png");
    m_nameL->setText(dvValueText(ShareVale::sharedInstance()->userName()));

    m_tableView = std::make_shared<TableView>();
    m_tableView->setBackgroundColor(grey);
    m_tableView->registerClass<DVSuSuNameCell>(DVSuSuNameCell::kIdentifier);
    // The rows are bordered cards: no lines between them.
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);

    ImagePtr rounded = UIImageDVColor::sdkImageNamed("dv_su_btnBg.png");
    // The caps keep 10 points at each edge unstretched, so the corners stay round at any button
    // width. When the picture is missing, the add button has no background at all.
    ImagePtr plate = rounded ? rounded->resizableImage({kButtonCap, kButtonCap, kButtonCap, kButtonCap}) : nullptr;
    m_addBtn = bottomButton("添加小号", Color::white(), plate);
    m_addBtn->addTarget(this, &DVSuSubNameVC::onAddBtn, TouchUpInside);
    m_logoutBtn = bottomButton("退出登录", UIColorDVHex::colorWithHexString("#FF3B30"), nullptr);
    m_logoutBtn->setBackgroundColor(Color::white());
    m_logoutBtn->setCornerRadius(kButtonCap);
    m_logoutBtn->addTarget(this, &DVSuSubNameVC::onLogoutBtn, TouchUpInside);
    for (const auto& part : std::initializer_list<ViewPtr>{m_headerView, m_tableView, m_addBtn, m_logoutBtn}) {
        view().addSubview(part);
    }
    // Called last, after the table exists, because the reply reloads it.
    loadData();
}

void DVSuSubNameVC::layout() {
    // The table is created in initUI, so until then there is nothing to place.
    if (!m_tableView) {
        return;
    }
    const Window* key = Window::keyWindow();
    const bool notched = key && key->safeAreaInsets().bottom > 0;
    // Under the navigation bar: where the view reaches under it, after the bar's room.
    const double top = view().frameInWindow().origin.y > 0 ? 0 : (notched ? 88 : 64);
    const Size size = view().bounds().size;
    const double inner = std::max(0.0, size.width - 2 * kSubNameVCMargin);
    m_headerView->setFrame(Rect(kSubNameVCMargin, top + 10, inner, kHeaderHeight));
    m_iconView->setFrame(Rect(15, (kHeaderHeight - kSubNameVCIconSide) / 2, kSubNameVCIconSide, kSubNameVCIconSide));
    // Text starts at 15 + 50 + 12 = 77. With a 345-point header the label is 253 wide and ends at
    // 330, 15 points short of the header's edge.
    m_nameL->setFrame(Rect(15 + kSubNameVCIconSide + 12, 0, std::max(0.0, inner - kSubNameVCIconSide - 42), kHeaderHeight));
    // Example: a height of 812 with a bottom inset gives 812 − 34 − 16 − 44 = 718 for logout, and
    // 718 − 12 − 44 = 662 for the add button above it.
    const double logoutY = size.height - (notched ? 34 : 0) - 16 - kSubNameVCButtonHeight;
    m_logoutBtn->setFrame(Rect(kSubNameVCMargin, logoutY, inner, kSubNameVCButtonHeight));
    m_addBtn->setFrame(Rect(kSubNameVCMargin, logoutY - 12 - kSubNameVCButtonHeight, inner, kSubNameVCButtonHeight));
    const double tableY = m_headerView->frame().maxY();
    // The table fills the space from the header's bottom to 8 points above the add button, and is
    // never negative. Example: 178 to 654 gives 476 points.
    m_tableView->setFrame(Rect(0, tableY, size.width, std::max(0.0, m_addBtn->frame().minY() - 8 - tableY)));
}

void DVSuSubNameVC::toast(const std::string& text) {
    QZNMessage::showMessage(text, view());
}

void DVSuSubNameVC::loadData() {
    ShareVale& share = *ShareVale::sharedInstance();
    std::weak_ptr<DVSuSubNameVC> weak = weakSelf();
    // Sends the session's user, game, channel and app identifiers. The reply's list becomes the
    // rows.
    NetWorkManager::sharedInstance().PostCouponURL(
        DVPath::kMySubAccounts,
        Value::dictionary({{"username", share.userName()},
                           {"gid", share.gameID()},
                           {"cpsId", share.chanelid()},
                           {"appid", share.appID()}}),
        [weak](const Value& reply) {
            auto self = weak.lock();
            // A refusal leaves the rows on screen as they are.
            if (!self || !DVReply::isSuccess(reply, "a")) {
                return;
            }
            // modelsIn refuses a list of the wrong shape, so no partial list ever reaches the
            // rows.
            const auto list = DVReply::readSuccess(reply, [](const oskit::ValueReader& members) {
                return DVSuSubNameModel::modelsIn(members, "c");
            });
            if (!list) {
                // A list of the wrong shape is told as a lost request is; the rows stay.
                self->toast(DVReply::kServerErrorText);
                return;
            }
            // Fresh models: every row comes back closed.
            self->m_dataSource = **list;
            // Reloaded right after the replacement so the row count matches m_dataSource.
            self->m_tableView->reloadData();
        },
        [weak](const oskit::net::HttpError&) {
            if (auto self = weak.lock()) {
                self->toast(DVReply::kServerErrorText);
            }
        });
}

std::optional<double> DVSuSubNameVC::heightForRow(TableView&, IndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Open rows are 96 points and closed ones 66. A row beyond the list counts as closed instead
    // of being read out of range.
    return row < m_dataSource.size() && m_dataSource[row].isShow ? kShownRowHeight : kRowHeight;
}

TableViewCellPtr DVSuSubNameVC::cellForRow(TableView& table, IndexPath indexPath) {
    auto cell =
        std::static_pointer_cast<DVSuSuNameCell>(table.dequeueReusableCell(DVSuSuNameCell::kIdentifier, indexPath));
    // at() throws std::out_of_range if the table asks for a row the list no longer has.
    cell->setModel(m_dataSource.at(static_cast<std::size_t>(indexPath.row)));
    // The cell hands this path back through the refresh block to say which row changed.
    cell->setIndexPath(indexPath);
    std::weak_ptr<DVSuSubNameVC> weak = weakSelf();
    // The block keeps only a weak pointer, so a cell never keeps the page alive.
    cell->setDoRefreshBlock([weak](IndexPath path) {
        auto self = weak.lock();
        const auto row = static_cast<std::size_t>(path.row);
        // The list may have been replaced by a shorter one since the cell got its path.
        if (!self || row >= self->m_dataSource.size()) {
            return;
        }
        // The cell keeps its own copy of the model: the page's copy learns the new state here.
        if (auto shown = std::dynamic_pointer_cast<DVSuSuNameCell>(self->m_tableView->cellForRow(path))) {
            self->m_dataSource[row].isShow = shown->model().isShow;
        }
        // Reloading this single row applies the new height (66 or 96) without moving the rest of
        // the table.
        View::performWithoutAnimation([&] { self->m_tableView->reloadRows({path}); });
    });
    return cell;
}

void DVSuSubNameVC::didSelectRow(TableView& table, IndexPath indexPath) {
    // Deselected at once so the tap leaves no highlight behind the alert.
    table.deselectRow(indexPath, false);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < m_dataSource.size()) {
        // A tap past the end of the list is ignored.
        showEditSubnameAlterWithModel(m_dataSource[row]);
    }
}

void DVSuSubNameVC::askForName(const std::string& title,
                               std::function<void(DVSuSubNameVC&, const std::string&)> confirmed) {
    auto alert = std::make_shared<AlertController>(title, "");
    alert->addTextFieldWithConfigurationHandler([](TextField& field) { field.setPlaceholder(kNameRule); });
    // Cancel has no handler, so it only closes the alert.
    alert->addAction({"取消", AlertActionStyle::Destructive, {}});
    std::weak_ptr<DVSuSubNameVC> weak = weakSelf();
    // The handler holds the alert weakly, so the alert is not kept alive by the action it owns.
    std::weak_ptr<AlertController> weakAlert = alert;
    alert->addAction({"确认", AlertActionStyle::Default, [weak, weakAlert, confirmed](const AlertAction&) {
                          auto self = weak.lock();
                          auto shown = weakAlert.lock();
                          if (!self || !shown) {
                              return;
                          }
                          // Closes the keyboard before any toast or request.
                          self->view().endEditing();
                          const std::string name = shown->textFields().front()->text();
                          // Counts UTF-16 units, not characters. "小号" counts 2, and a character
                          // outside the Basic Multilingual Plane counts 2, so 8 units can hold
                          // fewer than 8 such characters.
                          const std::size_t length = oskit::text::utf16Length(name);
                          // Empty names and names over 8 units stop here with a toast, and nothing
                          // is sent.
                          if (length < 1 || length > static_cast<std::size_t>(kMaxNameLength)) {
                              self->toast(kInvalidName);
                              return;
                          }
                          confirmed(*self, name);
                      }});
    present(alert, true);
}

void DVSuSubNameVC::addSubName() {
    askForName("添加新小号", [](DVSuSubNameVC& self, const std::string& name) { self.addSubNameWithName(name); });
}

void DVSuSubNameVC::addSubNameWithName(const std::string& name) {
    ShareVale& share = *ShareVale::sharedInstance();
    // The HUD is hidden on both the reply path and the error path.
    ProgressHUD::show(view());
    std::weak_ptr<DVSuSubNameVC> weak = weakSelf();
    NetWorkManager::sharedInstance().PostCouponURL(
        DVPath::kAddSubAccount,
        Value::dictionary({{"z", share.userName()},
                           {"c", share.gameID()},
                           {"e", share.chanelid()},
                           {"f", share.appID()},
                           {"x", name}}),
        [weak](const Value& reply) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            ProgressHUD::hideFor(self->view());
            // Success reloads the whole list, so the new sub-account shows up as a closed row.
            if (DVReply::isSuccess(reply, "code")) {
                self->loadData();
            } else {
                // A refusal shows the server's message after the fixed prefix "小号".
                self->toast("小号" + dvValueText(DVReply::message(reply, "msg")));
            }
        },
        [weak](const oskit::net::HttpError&) {
            if (auto self = weak.lock()) {
                ProgressHUD::hideFor(self->view());
                // Said, not swallowed: without it the player cannot tell a lost request from a slow one.
                self->toast(DVReply::kServerErrorText);
            }
        });
}

void DVSuSubNameVC::showEditSubnameAlterWithModel(const DVSuSubNameModel& model) {
    // The model is captured by value, so the rename goes to the row that was tapped even if the
    // list reloads while the alert is open.
    askForName("修改小号昵称", [model](DVSuSubNameVC& self, const std::string& name) {
        self.doEditSubNameWithModel(model, name);
    });
}

void DVSuSubNameVC::doEditSubNameWithModel(const DVSuSubNameModel& model, const std::string& nickname) {
    ShareVale& share = *ShareVale::sharedInstance();
    std::weak_ptr<DVSuSubNameVC> weak = weakSelf();
    NetWorkManager::sharedInstance().PostCouponURL(
        DVPath::kRenameSubAccount,
        Value::dictionary({{"username", share.userName()},
                           {"gid", share.gameID()},
                           {"appid", share.appID()},
                           {"xiaohao", model.username},
                           {"nickname", nickname}}),
        [weak](const Value& reply) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            if (DVReply::isSuccess(reply, "a")) {
                self->loadData();
            } else {
                // A refusal shows only the server's message, with no prefix.
                self->toast(dvValueText(DVReply::message(reply, "b")));
            }
        },
        [weak](const oskit::net::HttpError&) {
            if (auto self = weak.lock()) {
                self->toast(DVReply::kServerErrorText);
            }
        });
}

void DVSuSubNameVC::doLogout() {
    if (m_logoutBlock) {
        // Called through a copy, so the block can replace or clear m_logoutBlock while it runs
        // without destroying the function it is running.
        const std::function<void()> block = m_logoutBlock;
        block();
    }
}
