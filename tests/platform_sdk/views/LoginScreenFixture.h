#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "oskit/app/AppPaths.h"
#include "oskit/app/Png.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/ProgressHUD.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/ViewTreeDump.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/NetWorkManager.h"
#include "platform_sdk/core/QZNHelperBtn.h"
#include "platform_sdk/core/QZNSdpNetTool.h"
#include "platform_sdk/views/DVLoginLinks.h"
#include "platform_sdk/views/DVLoginVC.h"
#include "tests/platform_sdk/core/BuilderTestFixture.h"

// The login window opened over a phone-sized game window, driven on the virtual clock against the
// fake platform server. The screens the chain hands over to (real-name form, notice, chooser,
// floating button, web pages) are small stand-ins here that record what the window asked of them;
// their own behaviour is tested with their classes.
class LoginScreenTest : public BuilderTest {
protected:
    using Value = oskit::Value;

    struct Outcome {
        std::string block;  // "success" or "failure"
        std::vector<std::string> values;
    };

    void SetUp() override {
        BuilderTest::SetUp();
        // The SDK's pictures come from the build's resource bundle.
        oskit::AppPaths::reset();
        oskit::AppPaths::setDataDirectory(scratch / "data");
        NetWorkManager::setSharedInstance(&manager);
        QZNSdpNetTool::setSharedTool(&formTool);
        oskit::ui::Screen::main().setSize({375, 667});
        oskit::ui::Screen::main().setScale(2);
        game = std::make_shared<oskit::ui::Window>(oskit::ui::Size{375, 667}, loop);
        game->setBackgroundColor(oskit::ui::Color::hex(0x2E7D32));
        game->setRootViewController(std::make_shared<oskit::ui::ViewController>());
        game->makeKeyAndVisible();
        ShareVale::sharedInstance()->setLoginStyle(2);
        server.reply("login/oneRegister", Value::dictionary({{"z", 1}, {"b", "dv8812345"}}));
        installLinks();
    }
    void TearDown() override {
        if (screen && screen->keyWindow()) {
            screen->goBackToPreviousWindow();
            advance(1);
        }
        screen.reset();
        driver.reset();
        game.reset();
        DVLoginLinks::shared() = DVLoginLinks::defaults();
        QZNHelperBtn::resetShared();
        NetWorkManager::setSharedInstance(nullptr);
        QZNSdpNetTool::setSharedTool(nullptr);
        BuilderTest::TearDown();
    }

    // The chain's other screens, as stand-ins that log each step into `steps`.
    void installLinks() {
        DVLoginLinks& links = DVLoginLinks::shared();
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
        links.notice = [this](const std::string& content, DVLoginLinks::Block closed) {
            steps.push_back("notice:" + content);
            noticeClosed = closed;
            return std::make_shared<oskit::ui::ViewController>();
        };
        links.chooser = [this](std::weak_ptr<oskit::ui::ViewController>,
                               std::function<void(const DVChosenAccount&)> chosen) {
            chooserChosen = chosen;
            auto view = std::make_shared<oskit::ui::Label>();
            view->setText("选择小号");
            view->setBackgroundColor(oskit::ui::Color::white());
            return DVLoginLinks::Chooser{view, [this] { steps.push_back("chooser"); }};
        };
        links.floatingButton = [this](const DVLoginLinks::Failed& failed, const LoginResult& data, bool show) {
            steps.push_back(std::string("button:") + (show ? "shown" : "hidden"));
            buttonFailed = failed;
            buttonData = data;
        };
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
        driver = std::make_unique<oskit::ui::TestDriver>(*screen->keyWindow());
        driver->settle();
        if (waitForSpring) {
            advance(0.6);
        }
    }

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

    // Pumps the loop in real time (replies over loopback) until `done`.
    template <typename Predicate>
    bool pumpUntil(Predicate done, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            loop.runOnce(0.02);
        }
        return done();
    }
    // Lets replies in flight land.
    void settle() {
        for (int i = 0; i < 10; ++i) {
            loop.runOnce(0.02);
        }
        if (driver && screen && screen->keyWindow()) {
            driver->settle();
        }
    }
    // Lets virtual time pass; the login window may let itself go meanwhile.
    void advance(double seconds) {
        loop.advance(seconds);
        if (screen && screen->keyWindow()) {
            screen->keyWindow()->layoutIfNeeded();
        } else {
            driver.reset();
        }
    }
    // The card's transform as shown (animations included).
    bool cardIsIn() { return screen->loginView().presentationTransform().isIdentity(); }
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
    bool hudUp() { return oskit::ui::ProgressHUD::forView(screen->loginView()) != nullptr; }
    Value lastSent(const std::string& path) {
        auto seen = server.received(path);
        return seen.empty() ? Value() : seen.back().parameters;
    }
    std::string artifact(const std::string& name) {
        const std::string directory = std::string(TAVIX_BINARY_DIR) + "/test-artifacts";
        std::filesystem::create_directories(directory);
        return directory + "/" + name;
    }

    oskit::VirtualClock clock;
    oskit::RunLoop loop{clock};
    NetWorkManager manager{loop};
    QZNSdpNetTool formTool{loop};
    std::shared_ptr<oskit::ui::Window> game;
    std::shared_ptr<DVLoginVC> screen;
    std::unique_ptr<oskit::ui::TestDriver> driver;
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
