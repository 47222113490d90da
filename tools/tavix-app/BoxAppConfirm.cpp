#include "tools/tavix-app/BoxAppConfirm.h"

#include <memory>
#include <vector>

#include "oskit/app/UrlOpener.h"
#include "oskit/foundation/AsciiCase.h"
#include "oskit/foundation/AsciiClass.h"
#include "oskit/foundation/Log.h"
#include "oskit/foundation/PercentEscape.h"
#include "oskit/ui/AlertController.h"
#include "oskit/ui/Window.h"

namespace tavix::app {

namespace {

// The scheme a game of the platform is opened by: this prefix and its game id.
constexpr const char* kGameSchemePrefix = "DolvexAliPayScheme";
constexpr const char* kQuickLoginPrefix = "VornBox://quickLogin&";
constexpr std::size_t kLongestGameId = 32;

// Shows `alert` over the top screen of the topmost window (another app comes up over all of this
// one's windows, the login window too); false when there is none.
bool showOnTop(const std::shared_ptr<oskit::ui::AlertController>& alert) {
    const std::vector<oskit::ui::Window*> windows = oskit::ui::Window::windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (oskit::ui::ViewController* top = (*it)->isHidden() ? nullptr : (*it)->topViewController()) {
            return top->present(alert, true);
        }
    }
    return false;
}

void opened(const std::string& url, const BoxAppConfirm::Account& account, oskit::RunLoop& loop) {
    const std::optional<std::string> game = BoxAppConfirm::gameOf(url);
    if (!game) {
        // Not a login: the box shows its own page, which the demo has not got.
        auto notice = std::make_shared<oskit::ui::AlertController>(BoxAppConfirm::kTitle,
                                                                   "The box app opened its page for this link.");
        notice->addAction({BoxAppConfirm::kOk, oskit::ui::AlertActionStyle::Cancel, nullptr});
        showOnTop(notice);
        return;
    }
    auto alert =
        std::make_shared<oskit::ui::AlertController>(BoxAppConfirm::kTitle, BoxAppConfirm::question(*game, account));
    alert->addAction({BoxAppConfirm::kCancel, oskit::ui::AlertActionStyle::Cancel,
                      [](const oskit::ui::AlertAction&) { oskit::nsLogText("The box app gives no account"); }});
    oskit::RunLoop* target = &loop;
    alert->addAction({BoxAppConfirm::kLogIn, oskit::ui::AlertActionStyle::Default,
                      [answer = BoxAppConfirm::answerURL(*game, account), target](const oskit::ui::AlertAction&) {
                          oskit::nsLogText("The box app answers with its account");
                          oskit::UrlOpener::shared().handBack(answer, *target);
                      }});
    if (!showOnTop(alert)) {
        oskit::nsLogText("The box app could not be shown; it gives no account");
    }
}

}  // namespace

void BoxAppConfirm::install(const Account& account, oskit::RunLoop& loop) {
    oskit::RunLoop* target = &loop;
    oskit::UrlOpener::shared().registerScheme(kScheme, [account, target](const std::string& url) {
        // The box app comes up after the hand-over, not inside it.
        target->post([url, account, target] { opened(url, account, *target); });
    });
}

void BoxAppConfirm::uninstall() {
    oskit::UrlOpener::shared().unregisterScheme(kScheme);
}

std::optional<std::string> BoxAppConfirm::gameOf(const std::string& url) {
    const std::string_view prefix = kQuickLoginPrefix;
    if (!oskit::startsWithIgnoringAsciiCase(url, prefix)) {
        return std::nullopt;
    }
    const std::string game = url.substr(prefix.size());
    if (game.empty() || game.size() > kLongestGameId) {
        return std::nullopt;
    }
    for (const char c : game) {
        if (!oskit::asciiIsAlnum(c)) {
            return std::nullopt;
        }
    }
    return game;
}

std::string BoxAppConfirm::answerURL(const std::string& game, const Account& account) {
    constexpr const char* kept = "-._~";
    return kGameSchemePrefix + game + "://DVX_QUICK&" + oskit::percentEscaped(account.userName, kept) + "&" +
           oskit::percentEscaped(account.passWord, kept);
}

std::string BoxAppConfirm::question(const std::string& game, const Account& account) {
    return "Log in to game " + game + " as " + account.userName + "?";
}

}  // namespace tavix::app
