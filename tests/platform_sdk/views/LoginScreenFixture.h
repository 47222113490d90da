#pragma once

#include <memory>
#include <string>
#include <vector>

#include "oskit/app/Png.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/ProgressHUD.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/QZNHelperBtn.h"
#include "platform_sdk/core/QZNSdpNetTool.h"
#include "platform_sdk/views/DVLoginLinks.h"
#include "platform_sdk/views/DVLoginVC.h"
#include "tests/platform_sdk/core/SdkScreenFixture.h"

// The login window opened over a phone-sized game window, driven on the virtual clock against the
// fake platform server. The screens the chain hands over to (real-name form, notice, chooser,
// floating button, web pages) are small stand-ins here that record what the window asked of them;
// their own behaviour is tested with their classes.
class LoginScreenTest : public SdkScreenTest {
protected:
    using Value = oskit::Value;

    // values holds the block's arguments in order: four strings for success, message and code for
    // failure.
    struct Outcome {
        std::string block;  // "success" or "failure"
        std::vector<std::string> values;
    };

    // The shared tool is set and the one-tap name reply queued before any test calls open(),
    // because the window asks for a name while it loads.
    void SetUp() override {
        SdkScreenTest::SetUp();
        QZNSdpNetTool::setSharedTool(&formTool);
        openWindow({375, 667}, oskit::ui::Color::hex(0x2E7D32));
        oskit::ui::Screen::main().setScale(2);
        // With style 2 a stored login does not start an automatic login on open(); only style 1
        // does (see AutomaticLoginOnlyWithAStoredLoginThatAllowsIt).
        ShareVale::sharedInstance()->setLoginStyle(2);
        server.reply("login/oneRegister", Value::dictionary({{"z", 1}, {"b", "dv8812345"}}));
        installLinks();
    }
    // Closes a window still up and gives it a second to go before the controller, driver and
    // window are dropped. It then puts back the default links and clears the shared tool, because
    // both are process-wide and the next test must start from defaults.
    void TearDown() override {
        if (screen && screen->keyWindow()) {
            screen->goBackToPreviousWindow();
            advance(1);
        }
        screen.reset();
        // The driver goes before the window it types into, as in open().
        loginDriver.reset();
        loginWindow.reset();
        DVLoginLinks::shared() = DVLoginLinks::defaults();
        QZNSdpNetTool::setSharedTool(nullptr);
        SdkScreenTest::TearDown();
    }

    // The chain's other screens, as stand-ins that log each step into `steps`.
    void installLinks() {
        DVLoginLinks& links = DVLoginLinks::shared();
        // Keeps done and data so a test can finish the form itself. data is the shared_ptr the
        // window passed, so a change to it (such as rzStatus) is seen by the window. The white
        // label stands in for the form's view.
        links.realNameForm = [this](std::shared_ptr<LoginResult> data, DVLoginLinks::Block done,
                                    DVLoginLinks::Block) {
            steps.push_back("real-name");
            formDone = done;
            formData = data;
            auto form = std::make_shared<oskit::ui::Label>(oskit::ui::Rect(0, 0, 300, 310));
            form->setText("实名认证");
            form->setBackgroundColor(oskit::ui::Color::white());
            return form;
        };
        // The step is the content prefixed with "notice:", so empty content gives just "notice:".
        links.notice = [this](const std::string& content, DVLoginLinks::Block closed) {
            steps.push_back("notice:" + content);
            noticeClosed = closed;
            return std::make_shared<oskit::ui::ViewController>();
        };
        // The "chooser" step is pushed by the callback returned with the view, not when the
        // chooser is built; chosen is kept so a test can pick an account.
        links.chooser = [this](std::weak_ptr<oskit::ui::ViewController>,
                               std::function<void(const DVChosenAccount&)> chosen) {
            chooserChosen = chosen;
            auto view = std::make_shared<oskit::ui::Label>();
            view->setText("选择小号");
            view->setBackgroundColor(oskit::ui::Color::white());
            return DVLoginLinks::Chooser{view, [this] { steps.push_back("chooser"); }};
        };
        // Records whether the button was asked to show and keeps its failure block and login data,
        // so a test can call the block after the window has gone.
        links.floatingButton = [this](const DVLoginLinks::Failed& failed, const LoginResult& data, bool show) {
            steps.push_back(std::string("button:") + (show ? "shown" : "hidden"));
            buttonFailed = failed;
            buttonData = data;
        };
        // With albumWorks false the save reports failure, which makes one-tap registration log in
        // without waiting.
        links.savePhoto = [this](const oskit::gl::Image& picture) {
            if (!albumWorks) {
                return false;
            }
            savedPictures.push_back(picture);
            return true;
        };
    }

    // Opens the login window and lets it fade in and spring its card in.
    void open(bool waitForSpring = true) {
        // Both blocks append to outcomes; success also pushes a step, so its place relative to the
        // chooser and the button shows in steps.
        screen = DVLoginVC::loadAlterLoginVCResultSuccess(
            [this](const std::string& time, const std::string& name, const std::string& sign, const std::string& rz) {
                outcomes.push_back({"success", {time, name, sign, rz}});
                steps.push_back("success");
            },
            [this](const std::string& message, const std::string& code) {
                outcomes.push_back({"failure", {message, code}});
            });
        ASSERT_TRUE(screen);
        ASSERT_TRUE(screen->keyWindow());
        // The driver's keyboard must go before the window it types into.
        loginWindow = std::static_pointer_cast<oskit::ui::Window>(screen->keyWindow()->shared_from_this());
        loginDriver = std::make_unique<oskit::ui::TestDriver>(*loginWindow);
        loginDriver->settle();
        if (waitForSpring) {
            advance(0.6);
        }
    }

    // A successful login reply (z = 1). rz "1" asks for the real-name form; with any other rz the
    // success block's fourth value is "2", as nrz here. c is the password the session keeps.
    static Value loginReply(const char* user = "alice", const char* rz = "0") {
        return Value::dictionary({{"z", 1},
                                  {"b", user},
                                  {"c", "secret-pw-1"},
                                  {"d", "platform-sign"},
                                  {"e", "1700000000"},
                                  {"sid", "sid-9"},
                                  {"rz", rz},
                                  {"isck", "0"},
                                  {"nrz", "2"},
                                  {"url", "https://box.example/wap"}});
    }
    // A missing content is left out of data altogether, which differs from an explicit null (see
    // NoticeRule). status and id default to 0 and 7.
    static Value notice(Value content, Value status = 0, Value id = 7) {
        Value data;
        if (!content.isAbsent()) {
            data.set("content", content);
        }
        data.set("status", status);
        data.set("id", id);
        return Value::dictionary({{"code", 1}, {"data", data}, {"msg", "ok"}});
    }
    static DVChosenAccount subAccount() {
        return DVChosenAccount{Value("alice-sub2"), Value(502), Value("1700000555"), Value("sub-sign")};
    }

    // Lets replies in flight land, then settles both windows.
    void settle() {
        SdkScreenTest::settle();
        if (loginDriver && screen && screen->keyWindow()) {
            loginDriver->settle();
        }
    }
    // Lets virtual time pass; the login window may let itself go meanwhile.
    void advance(double seconds) {
        loop.advance(seconds);
        if (screen && screen->keyWindow()) {
            screen->keyWindow()->layoutIfNeeded();
        } else {
            loginDriver.reset();
            loginWindow.reset();
        }
    }
    // The card's transform as shown (animations included).
    bool cardIsIn() { return screen->loginView().presentationTransform().isIdentity(); }
    // count is the running total on the path, so waiting for a second request takes 2.
    bool waitForRequest(const std::string& path, std::size_t count = 1) {
        return pumpUntil([&] { return server.count(path) >= count; });
    }
    // The text of the front-most toast in `view`, or "".
    static std::string toastIn(oskit::ui::View& view) {
        std::string text;
        for (const auto& child : view.subviews()) {
            for (const auto& inner : child->subviews()) {
                auto* label = dynamic_cast<oskit::ui::Label*>(inner.get());
                if (label && child->backgroundColor() == oskit::ui::Color::black()) {
                    text = label->text();
                }
            }
        }
        return text;
    }
    // The HUD is looked up on the card, not on the window.
    bool hudUp() { return oskit::ui::ProgressHUD::forView(screen->loginView()) != nullptr; }
    // An empty Value when nothing was sent on the path, so comparisons against it fail instead of
    // indexing an empty list.
    Value lastSent(const std::string& path) {
        auto seen = server.received(path);
        return seen.empty() ? Value() : seen.back().parameters;
    }
    // Runs on the test loop, so its requests complete only as the virtual clock and pumps let
    // them.
    QZNSdpNetTool formTool{loop};
    std::shared_ptr<DVLoginVC> screen;
    // Drives the login window (`driver` drives the game's).
    std::shared_ptr<oskit::ui::Window> loginWindow;
    std::unique_ptr<oskit::ui::TestDriver> loginDriver;
    std::vector<Outcome> outcomes;
    std::vector<std::string> steps;
    DVLoginLinks::Block formDone;
    std::shared_ptr<LoginResult> formData;
    DVLoginLinks::Block noticeClosed;
    std::function<void(const DVChosenAccount&)> chooserChosen;
    DVLoginLinks::Failed buttonFailed;
    LoginResult buttonData;
    bool albumWorks = true;
    std::vector<oskit::gl::Image> savedPictures;
};
