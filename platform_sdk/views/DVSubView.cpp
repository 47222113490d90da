/*
 * Builds the sub-account chooser: an icon and the account name over a table of sub-accounts, with
 * an add button. loadData fills the table from the platform. Adding asks for a name in an alert
 * presented by the controller set with setMyVC, checks its length and posts it, then takes the
 * server's returned list as the new table. Picking a row stores its nickname and asks the server
 * to accept it: an accepted choice goes to loginBlock, a refused one to an alert whose button runs
 * doLogout. Each request holds the view weakly.
 */
#include "platform_sdk/views/DVSubView.h"

#include <algorithm>

#include "oskit/text/TextLayout.h"
#include "oskit/ui/AlertController.h"
#include "oskit/ui/ProgressHUD.h"
#include "oskit/ui/TextField.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVReply.h"
#include "platform_sdk/core/DVRequest.h"
#include "platform_sdk/core/QZNMessage.h"
#include "platform_sdk/core/QZNSdpNetTool.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageDVColor.h"
#include "platform_sdk/core/UIImageViewDVExtension.h"
#include "platform_sdk/views/DVSubViewCell.h"
#include "platform_sdk/views/DVViewStyle.h"
#include "platform_sdk/views/DVToast.h"

using namespace oskit::ui;
using oskit::Value;
using oskit::text::Font;

namespace {

// Shown when the server returns no sub-accounts, and passed along with the head image address for
// a non-empty list.
constexpr const char* kPlaceholderIcon = "dv_noPic.png";

// A reply's text for a toast or an alert; nothing for a missing value.
std::optional<std::string> textOf(const Value& value) {
    // Absent and null both give nullopt; any other value, a number included, gives its
    // description.
    if (value.isAbsent() || value.isNull()) {
        return std::nullopt;
    }
    return value.description();
}

// The weak hold of a request's completion on the chooser.
std::weak_ptr<DVSubView> weakOf(DVSubView& view) {
    // Requires the view to be owned by a shared_ptr already, or shared_from_this cannot supply
    // one.
    return std::static_pointer_cast<DVSubView>(view.shared_from_this());
}

}  // namespace

DVSubView::DVSubView()
    : View(Rect(0, 0, kWidth, kHeight)),
      m_iconView(std::make_shared<ImageView>()),
      m_nameL(std::make_shared<Label>()),
      m_tipL(DVViewStyle::tipLabel("请选择进入游戏的小号")),
      m_addBtn(DVViewStyle::filledButton("添加小号")),
      m_tableView(std::make_shared<TableView>()) {
    setBackgroundColor(Color::white());
    m_iconView->setCornerRadius(20);
    m_iconView->setClipsToBounds(true);
    m_nameL->setFont(Font::boldSystem(15));
    m_nameL->setTextColor(UIColorDVHex::colorWithHexString(DVViewStyle::kDarkText));
    m_addBtn->setFont(Font::system(13));
    m_addBtn->setCornerRadius(14);
    m_addBtn->addTarget(this, &DVSubView::onAdd, TouchUpInside);
    m_tableView->setBackgroundColor(Color::clear());
    // Rows come from a DVSubViewCell pool under its reuse identifier, which cellForRow dequeues
    // from.
    m_tableView->registerCell(DVSubViewCell::kReuseIdentifier, [] { return std::make_shared<DVSubViewCell>(); });
    m_tableView->setRowHeight(kRowHeight);
    // The view is its table's data source and delegate, so the rows always mirror m_dataSource.
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    for (const ViewPtr& view : std::initializer_list<ViewPtr>{m_iconView, m_nameL, m_addBtn, m_tipL, m_tableView}) {
        addSubview(view);
    }
}

void DVSubView::loadData() {
    std::shared_ptr<ShareVale> store = DVRequest::store();
    const Value userName = store->userName();
    // An absent user name shows an empty label rather than a description of the absent value.
    m_nameL->setText(userName.isAbsent() ? std::string() : userName.description());
    const Value parameters = Value::dictionary({{"z", userName},
                                                {"c", store->gameID()},
                                                {"e", store->chanelid()},
                                                {"f", store->appID()},
                                                {"t", Value("ios")}});
    std::weak_ptr<DVSubView> weak = weakOf(*this);
    // A transport failure is ignored: the label keeps the name and the table stays as it was.
    DVRequest::postEncoded(
        DVPath::kLoginSubAccounts, parameters,
        [weak](const Value& reply) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // A list with any entry of the wrong shape is dropped as a failed request is: the
            // choice would hand the game a half-read sub-account.
            const auto list = DVReply::readSuccess(reply, [](const oskit::ValueReader& members) {
                return std::make_pair(DVSubViewModel::modelsIn(members, "data"), members.text("headimage"));
            });
            if (!list) {
                return;
            }
            // Only a non-empty list replaces the rows and loads the head image, with an empty
            // address when "headimage" is missing.
            if (!list->first->empty()) {
                UIImageViewDVExtension::setGameIconWithUrlStr(*self->m_iconView, list->second.value_or(""),
                                                              kPlaceholderIcon);
                self->m_dataSource = *list->first;
                self->m_tableView->reloadData();
                return;
            }
            // An empty list keeps whatever rows were shown before, sets the placeholder icon and
            // passes the reply's "msg" to the toast.
            self->showPlaceholderIcon();
            QZNMessage::showMessage(textOf(DVReply::message(reply, "msg")), *self);
        },
        [](const oskit::net::HttpError&) {});
}

void DVSubView::showPlaceholderIcon() {
    m_iconView->setImage(UIImageDVColor::sdkImageNamed(kPlaceholderIcon));
}

bool DVSubView::NameLengthLimit::shouldChangeCharacters(TextField& field, TextRange range,
                                                       const std::string& replacement) {
    const std::size_t length = oskit::text::utf16Length(field.text());
    // The range is clamped to the text's length, so a range past the end cannot wrap the unsigned
    // subtraction. Example: 7 units with 2 selected and 3 typed gives 5 + 3 = 8, accepted; with 1
    // selected it gives 6 + 3 = 9, refused.
    const std::size_t kept = length - std::min(range.length, length);
    return kept + oskit::text::utf16Length(replacement) <= static_cast<std::size_t>(kMaxNameLength);
}

void DVSubView::addSub() {
    // Without a presenting controller, the add button does nothing.
    auto controller = m_myVC.lock();
    if (!controller) {
        return;
    }
    auto alert = std::make_shared<AlertController>("添加新小号", "");
    // The field takes no more than the limit, so a longer name is never typed only to be refused.
    auto limit = std::make_shared<NameLengthLimit>();
    // The alert's only text field gets the rule as placeholder and the length limit as delegate;
    // textFields().front() below reads this field.
    alert->addTextFieldWithConfigurationHandler([&](TextField& field) {
        field.setPlaceholder(kNameRule);
        field.setDelegate(limit.get());
    });
    // The alert's actions keep the field's delegate alive as long as the alert.
    alert->addAction({"取消", AlertActionStyle::Destructive, [limit](const AlertAction&) {}});
    std::weak_ptr<DVSubView> weak = weakOf(*this);
    std::weak_ptr<AlertController> weakAlert = alert;
    alert->addAction({"确认", AlertActionStyle::Default, [weak, weakAlert, limit](const AlertAction&) {
                          // Both locks must succeed: a gone view has nowhere to add, and a gone
                          // alert has no text to read.
                          auto self = weak.lock();
                          auto shown = weakAlert.lock();
                          if (!self || !shown) {
                              return;
                          }
                          self->endEditing();
                          self->confirmAddName(shown->textFields().front()->text());
                      }});
    controller->present(alert, true);
}

void DVSubView::confirmAddName(const std::string& text) {
    const std::size_t length = oskit::text::utf16Length(text);
    // Example: an empty text is 0 units and shows "请输入有效字符"; 9 units show kNameRule; 1 to 8 units
    // are sent.
    if (length < 1 || length > static_cast<std::size_t>(kMaxNameLength)) {
        QZNMessage::showMessage(std::string(length < 1 ? "请输入有效字符" : kNameRule), *this);
        return;
    }
    addSubNameWithName(text);
}

void DVSubView::addSubNameWithName(const std::string& name) {
    std::shared_ptr<ShareVale> store = DVRequest::store();
    const Value parameters = Value::dictionary({{"z", store->userName()},
                                                {"c", store->gameID()},
                                                {"e", store->chanelid()},
                                                {"f", store->appID()},
                                                {"x", Value(name)},
                                                {"t", Value("ios")}});
    // The HUD is hidden on every answer that finds the view alive, success or not.
    ProgressHUD::show(*this);
    std::weak_ptr<DVSubView> weak = weakOf(*this);
    DVRequest::postEncoded(
        DVPath::kAddSubAccount, parameters,
        [weak](const Value& reply) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            ProgressHUD::hideFor(*self);
            if (!DVReply::isSuccess(reply, "code")) {
                // This message is shown without the view, unlike the other toasts here.
                QZNMessage::showMessage(DVFailureText(DVReply::message(reply, "msg")));
                return;
            }
            const auto list = DVReply::readSuccess(reply, [](const oskit::ValueReader& members) {
                return DVSubViewModel::modelsIn(members, "data");
            });
            // A successful reply whose list cannot be read gets the generic failure toast.
            if (!list) {
                DVFailureToast(*self, oskit::Value());
                return;
            }
            // The server's list replaces the rows whole, so the new sub-account appears wherever
            // the server places it.
            self->m_dataSource = **list;
            self->m_tableView->reloadData();
        },
        [weak](const oskit::net::HttpError&) {
            if (auto self = weak.lock()) {
                ProgressHUD::hideFor(*self);
                DVFailureToast(*self, oskit::Value());
            }
        });
}

void DVSubView::checkLoginDataWithModel(const DVSubViewModel& model) {
    std::shared_ptr<ShareVale> store = DVRequest::store();
    // Carries the account name, channel, game, the chosen sub-account's username as "xh", device,
    // SDK version and the current advertising id.
    const Value parameters = Value::dictionary({{"username", store->userName()},
                                                {"cpsId", store->chanelid()},
                                                {"gid", store->gameID()},
                                                {"xh", model.username},
                                                {"login_device", store->phoneType()},
                                                {"version", Value(DVEndpoints::sdkVersion())},
                                                {"imeil", DVRequest::liveAdvertisingId()}});
    ProgressHUD::show(*this);
    std::weak_ptr<DVSubView> weak = weakOf(*this);
    QZNSdpNetTool::sharedTool().PostWithURLString(
        DVPath::kSubAccountCheck, parameters,
        [weak, model](const Value& reply) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            ProgressHUD::hideFor(*self);
            // A status below 1 in "a" is a refusal; its "b" text, or an empty one, becomes the
            // alert message.
            if (DVReply::status(reply, "a") < 1) {
                self->showAlterWithTitle(textOf(DVReply::message(reply, "b")).value_or(""));
                return;
            }
            if (self->m_loginBlock) {
                // Copied before the call, so the block may replace loginBlock without destroying
                // the function while it runs.
                std::function<void(const DVSubViewModel&)> block = self->m_loginBlock;
                block(model);
            }
        },
        [weak](const oskit::net::HttpError&) {
            if (auto self = weak.lock()) {
                ProgressHUD::hideFor(*self);
                QZNMessage::showMessage(std::string(DVReply::kServerErrorText), *self);
            }
        });
}

void DVSubView::showAlterWithTitle(const std::string& title) {
    auto controller = m_myVC.lock();
    if (!controller) {
        // Nobody to ask: the refusal still ends the chooser.
        doLogout();
        return;
    }
    auto alert = std::make_shared<AlertController>("提示", title);
    std::weak_ptr<DVSubView> weak = weakOf(*this);
    alert->addAction({"确定", AlertActionStyle::Default, [weak](const AlertAction&) {
                          if (auto self = weak.lock()) {
                              self->doLogout();
                          }
                      }});
    controller->present(alert, true);
}

void DVSubView::doLogout() {
    // Keeps the view alive through removeFromSuperview, after which the superview's reference is
    // gone.
    auto keep = shared_from_this();
    // The rows are emptied before the view leaves, so the table shows none if the view is shown
    // again.
    m_dataSource.clear();
    m_tableView->reloadData();
    removeFromSuperview();
    if (m_logoutBlock) {
        // Copied for the same reason as loginBlock: the callee may reset the block.
        std::function<void()> block = m_logoutBlock;
        block();
    }
}

int DVSubView::numberOfRows(TableView&, int) {
    return static_cast<int>(m_dataSource.size());
}

TableViewCellPtr DVSubView::cellForRow(TableView& table, IndexPath indexPath) {
    auto cell = std::static_pointer_cast<DVSubViewCell>(
        table.dequeueReusableCell(DVSubViewCell::kReuseIdentifier, indexPath));
    // at() throws on a row outside the list instead of reading past it.
    cell->setModel(m_dataSource.at(static_cast<std::size_t>(indexPath.row)));
    return cell;
}

void DVSubView::didSelectRow(TableView& table, IndexPath indexPath) {
    table.deselectRow(indexPath, true);
    // Ignores a row index that no longer exists, since a reply may have replaced the list.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= m_dataSource.size()) {
        return;
    }
    // A copy: a reply may replace the list while the choice is on its way.
    const DVSubViewModel model = m_dataSource[static_cast<std::size_t>(indexPath.row)];
    // The nickname goes into the shared store before the server has accepted the choice.
    DVRequest::store()->xiaohao_nickName = model.nickname;
    checkLoginDataWithModel(model);
}

void DVSubView::layoutSubviews() {
    const double width = bounds().size.width;
    m_iconView->setFrame(Rect(15, 15, 40, 40));
    m_nameL->setFrame(Rect(65, 15, width - 65 - 100, 22));
    m_tipL->setFrame(Rect(65, 38, width - 65 - 100, 18));
    m_addBtn->setFrame(Rect(width - 95, 21, 80, 28));
    // The table sits below the 70-point header, its height clamped at zero for a shorter view.
    // With the 300-point width, the name column is 300 − 165 = 135 wide and the add button starts
    // at x 205.
    m_tableView->setFrame(Rect(0, 70, width, std::max(0.0, bounds().size.height - 70)));
}
