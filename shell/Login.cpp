/*
 * Shows a centred panel with an account field, a password field and a login button over a dimmed
 * full-screen view, and posts the typed account to the login path through the installed services.
 * The services live in one static slot that services() refills with the app's own server client
 * and stored-state writer whenever its post is empty. A reply reaches replied() only while the
 * controller is alive; replied() posts the login notification, stores the token and uid after a
 * success and dismisses the presentation chain, while a failed request is only logged.
 */
#include "shell/Login.h"

#include <algorithm>

#include "oskit/foundation/Log.h"
#include "oskit/foundation/NotificationCenter.h"
#include "oskit/foundation/RandomSource.h"
#include "oskit/ui/AlertController.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/Toast.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/LogDescription.h"
#include "platform_sdk/core/LogSummary.h"
#include "shell/ShellSettings.h"
#include "shell/qy_sdk/OperatorReplyData.h"
#include "shell/qy_sdk/PreservationData.h"
#include "shell/qy_sdk/QYNetWorkManager.h"
#include "shell/qy_sdk/ShellNotifications.h"

using oskit::ui::Color;
using oskit::ui::Rect;

namespace {

// The panel keeps room for its two fields and its button on short screens.
constexpr double kMinimumPanelHeight = 150;

Login::Services& installedServices() {
    static Login::Services services;
    return services;
}

// The operator's server client and the shell's stored state.
Login::Services appServices() {
    Login::Services services;
    services.post = [](const std::string& path, const oskit::Value& params, Login::Success success,
                       Login::Failure failure) {
        // The server reply is reduced to its value before the view sees it; a failure becomes a
        // dictionary holding the error's text under "error" and the reply that came with it under
        // "reply".
        QYNetWorkManager::shareManager().post(
            path, params, [success](const ServerReply& reply) { success(reply.value()); },
            [failure](const oskit::net::HttpError& error, const oskit::Value& reply) {
                failure(oskit::Value::dictionary({{"error", error.text()}, {"reply", reply}}));
            });
    };
    services.store = [](const std::string& key, const oskit::Value& value) {
        PreservationData::saveNSStringValueWith(value, key);
    };
    return services;
}

Color randomColor() {
    // Each channel is next() % 256 divided by 255, so 255 gives 1.0 and 51 gives 0.2; alpha is
    // always 1.
    auto channel = [] { return (oskit::RandomSource::next() % 256) / 255.0; };
    const double red = channel();
    const double green = channel();
    const double blue = channel();
    return Color{red, green, blue, 1};
}

// The reply for the log, its token and any other secret masked.
std::string loggable(const oskit::Value& reply) {
    return LogDescription::descriptionWithLocale(reply);
}

}  // namespace

void Login::setServices(Services services) {
    installedServices() = std::move(services);
}

const Login::Services& Login::services() {
    Services& services = installedServices();
    if (!services.post) {
        services = appServices();
    }
    return services;
}

void Login::viewDidLoad() {
    const oskit::ui::Size screen = oskit::ui::Screen::main().size();
    const double W = screen.width;
    const double H = screen.height;
    const double PW = W - 20;
    // Worked sizes: on a 375×812 screen PW = 355, PH = 406 − 180 = 226 and R = 45.2; on a 320×568
    // screen H/2 − 180 is 104, so the 150 floor holds and R = 30.
    const double PH = std::max(H / 2 - 180, kMinimumPanelHeight);
    const double R = PH / 5;

    view().setFrame(Rect(0, 0, W, H));
    view().setBackgroundColor(Color::gray(0, 0.5));

    m_panel = std::make_shared<oskit::ui::View>(Rect(W / 2 - PW / 2, H / 2 - PH / 2, PW, PH));
    m_panel->setBackgroundColor(randomColor());
    m_panel->setCornerRadius(10);
    view().addSubview(m_panel);

    const ShellSettings& settings = ShellSettings::shared();
    auto makeField = [this](Rect frame, const char* placeholder, const std::string& text) {
        auto field = std::make_shared<oskit::ui::TextField>(frame);
        field->setPlaceholder(placeholder);
        field->setTextAlignment(oskit::text::TextAlignment::Left);
        field->setFont(oskit::text::Font::system(13));
        field->setBorderStyle(oskit::ui::TextBorderStyle::RoundedRect);
        field->setDelegate(this);
        field->setText(text);
        m_panel->addSubview(field);
        return field;
    };
    UsernameField = makeField(Rect(15, 15, PW - 30, R), "请输入账号", settings.testAccount);
    // With PH = 150 and R = 30 the fields take y 15–45 and 60–90 and the button 110–140, so the
    // rows do not overlap at the minimum height.
    PasswrodField = makeField(Rect(15, R + 30, PW - 30, R), "请输入密码", settings.testPassword);
    PasswrodField->setSecureTextEntry(true);

    BtnLogin = std::make_shared<oskit::ui::Button>(Rect(15, PH - R - 10, PW - 30, R));
    BtnLogin->setBackgroundColor(randomColor());
    BtnLogin->setCornerRadius(10);
    BtnLogin->setTitle("登陆");
    BtnLogin->setTitleColor(Color::white());
    BtnLogin->setFont(oskit::text::Font::system(13));
    BtnLogin->addTarget(this, &Login::LoginBtnOnclick, oskit::ui::TouchUpInside);
    m_panel->addSubview(BtnLogin);
}

void Login::LoginBtnOnclick(oskit::ui::Control&) {
    // A missing field reads as empty text and ends in the same alert as an empty one; the user
    // name is checked first, so with both empty only its alert shows.
    const std::string username = UsernameField ? UsernameField->text() : std::string();
    const std::string password = PasswrodField ? PasswrodField->text() : std::string();
    if (username.empty()) {
        showAlertControllerWithMessage("用户名不能为空");
        return;
    }
    if (password.empty()) {
        showAlertControllerWithMessage("密码不能为空");
        return;
    }
    const Services& current = services();
    oskit::Value params = oskit::Value::dictionary({{"username", username}, {"passwd", password}});
    // The reply may come after the view has gone.
    std::weak_ptr<oskit::ui::ViewController> weak = weak_from_this();
    // A failed request is only logged: no alert, no notification, and the view stays up for
    // another try.
    current.post(
        kPath, params,
        [weak](const oskit::Value& reply) {
            // weak_from_this yields the base controller type, so it is cast back to Login to reach
            // replied().
            if (auto self = std::static_pointer_cast<Login>(weak.lock())) {
                self->replied(reply);
            }
        },
        [](const oskit::Value& error) { oskit::nsLog("LOGIN-- %s", logSummary(error).c_str()); });
}

void Login::replied(const oskit::Value& reply) {
    // Success is decided by the code's description being exactly "1"; any other code, or none,
    // takes the refusal branch below.
    const std::string code = reply["code"].description();
    std::string why;
    if (code == "1" && !OperatorLoginData::read(reply, &why)) {
        // A success whose account members are of other types is no login: it fails as a reply
        // that is no {code} object does, and the view stays for another try.
        oskit::nsLog("LOGIN-- %s", why.c_str());
        return;
    }
    oskit::nsLog("DENGL %s", logSummary(reply).c_str());
    const oskit::Value& data = reply["data"];
    oskit::Value userInfo = oskit::Value::dictionary({});
    userInfo.set("code", reply["code"]);
    userInfo.set("msg", reply["msg"]);
    for (const char* key : {"uid", "token", "username", "time", "nickname"}) {
        userInfo.set(key, data[key]);
    }
    if (code == "1") {
        oskit::nsLogDebug("login suss-----%s", loggable(oskit::Value::dictionary({{"data", data}})).c_str());
        if (oskit::ui::Window* window = view().window()) {
            oskit::ui::Toast::show(*window, "登陆成功！", 1.0);
        }
        // Observers of the notification still see the previous token and uid.
        oskit::NotificationCenter::defaultCenter().post(ShellNotification::kLoginCallBack, nullptr, userInfo);
        // An installed store that is empty leaves the saved token and uid untouched.
        if (const Services& current = services(); current.store) {
            current.store(PreservationData::kToken, PreservationData::loginText(data["token"]));
            current.store(PreservationData::kUid, PreservationData::loginText(data["uid"]));
        }
    } else {
        // A refusal posts the same notification with the server's code and message but stores
        // nothing.
        oskit::NotificationCenter::defaultCenter().post(ShellNotification::kLoginCallBack, nullptr, userInfo);
    }
    closePresentedChain();
}

void Login::closePresentedChain() {
    oskit::ui::ViewController* root = this;
    // Walks down to the controller at the bottom of the presentation chain; dismissing it removes
    // everything presented above, this view included. When nothing presented this view, root stays
    // this and nothing is dismissed.
    while (root->presentingViewController()) {
        root = root->presentingViewController();
    }
    if (root != this) {
        root->dismiss(true);
    }
}

void Login::showAlertControllerWithMessage(const std::string& message) {
    auto alert = std::make_shared<oskit::ui::AlertController>("提示", message);
    // The single cancel action has no handler, so tapping it only closes the alert.
    alert->addAction({"取消", oskit::ui::AlertActionStyle::Cancel, {}});
    present(alert, true);
}

bool Login::textFieldShouldReturn(oskit::ui::TextField& field) {
    // Return hides the keyboard but does not submit; only the button starts a login.
    field.resignFirstResponder();
    return true;
}

void Login::textFieldDidBeginEditing(oskit::ui::TextField&) {
    oskit::nsLogDebug("Login: editing");
}

bool Login::textFieldShouldClear(oskit::ui::TextField&) {
    oskit::nsLogDebug("Login: field cleared");
    return true;
}
