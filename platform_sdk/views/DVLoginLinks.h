#pragma once

#include <functional>
#include <memory>
#include <string>

#include "oskit/foundation/Value.h"
#include "oskit/gl/Pixels.h"
#include "oskit/ui/View.h"
#include "oskit/ui/ViewController.h"
#include "platform_sdk/core/DVLoginResponses.h"

// The sub-account the player chose to play with: what the game is handed after a login.
struct DVChosenAccount {
    oskit::Value username;
    oskit::Value xiaohao_id;
    oskit::Value login_time;
    oskit::Value sign;
};

// The screens the login window's chain hands over to once the platform has accepted the account
// (the real-name form, the notice, the sub-account chooser, the floating button, the web pages)
// and the photo album the one-tap screenshot goes to. Each is a hook, so tests and the program can
// put their own in; the shared set starts with the real screens (this library's real-name form,
// notice, chooser and in-card page, the core's floating button and web page) and no album. A hook
// left empty is a step the process does not have (the chain moves on past it). Main thread only.
struct DVLoginLinks {
    using Block = std::function<void()>;
    using Failed = std::function<void(const std::string& message, const std::string& code)>;

    // The real-name form for this login, to be placed on the card; `done` when it is verified or
    // closed, `showDetail` when the player asks for the anti-addiction rules. A verification writes
    // its outcome into the shared reply, which the hand-back reads.
    std::function<oskit::ui::ViewPtr(std::shared_ptr<LoginResult> loginData, Block done, Block showDetail)>
        realNameForm;
    // The notice controller showing `content`; `closed` when the player closes it.
    std::function<std::shared_ptr<oskit::ui::ViewController>(const std::string& content, Block closed)> notice;

    // The sub-account chooser: made once per login window, reloaded at each showing.
    struct Chooser {
        oskit::ui::ViewPtr view;
        Block loadData;
    };
    std::function<Chooser(std::weak_ptr<oskit::ui::ViewController> owner,
                          std::function<void(const DVChosenAccount&)> chosen)>
        chooser;

    // After the hand-back: the floating button shows (unless the player hid it), keeps the
    // window's failure block for a later logout and starts its online-time timer.
    std::function<void(const Failed& failed, const LoginResult& loginData, bool show)> floatingButton;
    // A web page pushed on the login window's navigation controller (the agreements).
    std::function<std::shared_ptr<oskit::ui::ViewController>(const std::string& title, const std::string& url)>
        webPage;
    // A web page shown inside the card over `over` (the anti-addiction rules).
    std::function<oskit::ui::ViewPtr(const std::string& title, const std::string& url)> cardWebPage;

    // Saves a picture (RGBA, top row first) into the saved-photos album; false when it could not
    // be saved (no album, no permission). Unset: every save fails.
    std::function<bool(const oskit::gl::Image& picture)> savePhoto;

    static DVLoginLinks& shared();
    // The hooks the shared set starts with.
    static DVLoginLinks defaults();
};
