#include "tools/tavix-app/BoxAppConfirm.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform_sdk/views/DVQuickLogin.h"

using tavix::app::BoxAppConfirm;

namespace {

// Only a quick-login hand-over names a game, and only by letters and digits: the game id goes into
// the scheme of the answer.
TEST(BoxAppConfirmUrls, OnlyAQuickLoginHandOverNamesAGame) {
    struct Case {
        std::string url;
        std::optional<std::string> game;
    } cases[] = {
        {"VornBox://quickLogin&3688", "3688"},
        {"vornbox://QUICKLOGIN&g7", "g7"},
        {"VornBox://quickLogin&", std::nullopt},
        {"VornBox://quickLogin&36/88", std::nullopt},
        {"VornBox://quickLogin&3688://evil", std::nullopt},
        {"VornBox://quickLogin&" + std::string(33, '7'), std::nullopt},
        {"VornBox://fanliURL", std::nullopt},
        {"OtherBox://quickLogin&3688", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BoxAppConfirm::gameOf(c.url), c.game) << c.url;
    }
}

// The answer carries the account as the app reads it back, whatever the password holds.
TEST(BoxAppConfirmUrls, TheAnswerCarriesTheAccountWhole) {
    const BoxAppConfirm::Account accounts[] = {{"demo01", "demo123"}, {"名字", "p&w%d/?#x"}};
    for (const BoxAppConfirm::Account& account : accounts) {
        const std::string url = BoxAppConfirm::answerURL("3688", account);
        EXPECT_EQ(url.rfind("DolvexAliPayScheme3688://DVX_QUICK&", 0), 0u) << url;
        const std::optional<std::string> host = DVQuickLogin::hostOf(url);
        ASSERT_TRUE(host) << url;
        const std::optional<DVQuickLogin::Account> read = DVQuickLogin::accountOfHost(*host);
        ASSERT_TRUE(read) << url;
        EXPECT_EQ(read->userName, account.userName);
        EXPECT_EQ(read->passWord, account.passWord);
    }
}

}  // namespace
