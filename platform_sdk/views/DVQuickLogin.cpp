#include "platform_sdk/views/DVQuickLogin.h"

#include <optional>

#include "oskit/dispatch/RunLoop.h"
#include "oskit/foundation/Log.h"
#include "oskit/foundation/NotificationCenter.h"
#include "oskit/foundation/PercentEscape.h"
#include "platform_sdk/core/ShareVale.h"

namespace {

// When the waiting hand-over was made, by its clock; nothing while none waits.
std::optional<double>& handOverTime() {
    static std::optional<double> time;
    return time;
}

// A host is short; anything longer is not an answer of the box app.
constexpr std::size_t kMaxHostLength = 1024;

}  // namespace

void DVQuickLogin::begin(const oskit::Clock& clock) {
    handOverTime() = clock.now();
}

bool DVQuickLogin::isWaiting(const oskit::Clock& clock) {
    const std::optional<double>& start = handOverTime();
    if (!start) {
        return false;
    }
    const double elapsed = clock.now() - *start;
    return elapsed >= 0 && elapsed <= kWindowSeconds;
}

void DVQuickLogin::cancel() {
    handOverTime().reset();
}

std::optional<std::string> DVQuickLogin::hostOf(const std::string& url) {
    const std::size_t separator = url.find("://");
    if (separator == std::string::npos || separator == 0) {
        return std::nullopt;
    }
    const std::size_t start = separator + 3;
    const std::size_t end = url.find_first_of("/?#", start);
    const std::string raw = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (raw.empty() || raw.size() > kMaxHostLength) {
        return std::nullopt;
    }
    return raw;
}

std::optional<DVQuickLogin::Account> DVQuickLogin::accountOfHost(const std::string& host) {
    // "DVX_QUICK&name&password": exactly three parts, none empty. The password is the last part,
    // as the box app writes it; a host with fewer parts carries no account.
    const std::size_t first = host.find('&');
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t second = host.find('&', first + 1);
    if (second == std::string::npos || host.find('&', second + 1) != std::string::npos) {
        return std::nullopt;
    }
    if (host.substr(0, first).find(kHostMarker) == std::string::npos) {
        return std::nullopt;
    }
    // Each part is decoded on its own, so an escaped "&" inside a password stays in it.
    const std::optional<std::string> userName = oskit::percentDecoded(host.substr(first + 1, second - first - 1));
    const std::optional<std::string> passWord = oskit::percentDecoded(host.substr(second + 1));
    if (!userName || !passWord || userName->empty() || passWord->empty()) {
        return std::nullopt;
    }
    return Account{*userName, *passWord};
}

bool DVQuickLogin::handleOpenURL(const std::string& url, const oskit::Clock& clock) {
    const std::optional<std::string> host = hostOf(url);
    if (!host || host->find(kHostMarker) == std::string::npos) {
        return false;
    }
    if (!isWaiting(clock)) {
        // Not asked for: another app may be planting an account.
        oskit::nsLogText("Quick login answer ignored: no quick login is waiting");
        cancel();
        return false;
    }
    const std::optional<Account> account = accountOfHost(*host);
    if (!account) {
        oskit::nsLogText("Quick login answer ignored: it carries no account");
        return false;
    }
    // One answer per hand-over.
    cancel();
    std::shared_ptr<ShareVale> store = ShareVale::sharedInstance();
    store->setUserName(oskit::Value(account->userName));
    store->setPassWord(oskit::Value(account->passWord));
    oskit::NotificationCenter::defaultCenter().post(kNotification);
    return true;
}

bool DVQuickLogin::handleOpenURL(const std::string& url) {
    return handleOpenURL(url, oskit::RunLoop::main().clock());
}
