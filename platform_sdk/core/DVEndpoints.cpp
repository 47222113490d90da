/*
 * Builds the platform server's addresses from the current DVSettings origin on every call, and
 * holds one fixed table of request paths with their numbers, transports and secret-key lists. find
 * walks that table to get a path's entry, urlFor joins any path to the base URL, and table()
 * flattens the six address entries and every path into one ordered list of texts. The addresses
 * are rebuilt from the settings each time, so a changed origin shows in the next call. The path
 * table is built once and kept for the life of the program.
 */
#include "platform_sdk/core/DVEndpoints.h"

#include "platform_sdk/core/DVSettings.h"

namespace {

using T = DVTransport;
// Replies of the three logins carry the password ("c"), the sign ("d"), the session id and the token.
constexpr const char* kLoginReplySecrets = "c,d,sid,tk";

}  // namespace

// Read from the settings on each call. An origin O gives O + "/sdkapicoupon2/", and the trailing
// slash lets urlFor append a path with no separator of its own.
std::string DVEndpoints::baseURL() {
    return DVSettings::current().platformOrigin + "/sdkapicoupon2/";
}

// Joins the settings' host name, not the origin, with "://", so the host itself takes the place of
// a URL scheme.
std::string DVEndpoints::hostScheme() {
    return DVSettings::current().platformHost() + "://";
}

// Also follows the settings on each call, so the box page moves with the origin just as baseURL
// does.
std::string DVEndpoints::boxPage() {
    return DVSettings::current().platformOrigin + "/divevuv/welcome/box";
}

const std::vector<DVEndpoint>& DVEndpoints::paths() {
    // A function-local static, built once on the first call, so the returned reference stays valid
    // for the program's life. Numbers run 7 to 71 in order after the six address entries. Secret
    // lists are comma-separated and empty when nothing is to be hidden.
    static const std::vector<DVEndpoint> table = {
        {7, DVPath::kSubAccountCheck, T::Form, "", ""},
        {8, DVPath::kOneTapRegister, T::Encoded, "", "c"},
        {9, DVPath::kPhoneCodeLogin, T::Encoded, "i", kLoginReplySecrets},
        {10, DVPath::kTokenLogin, T::Encoded, "tk", kLoginReplySecrets},
        {11, DVPath::kForgetPassword, T::Encoded, "", ""},
        {12, DVPath::kSmsCode, T::Form, "", ""},
        {13, DVPath::kPasswordLogin, T::Encoded, "b", kLoginReplySecrets},
        {14, DVPath::kRegister, T::Encoded, "b", "c"},
        {15, DVPath::kRealNameCheck, T::Encoded, "id,r", ""},
        {16, DVPath::kLoginNotice, T::Encoded, "", ""},
        {17, DVPath::kSetRole, T::Encoded, "", ""},
        {18, DVPath::kLoginSubAccounts, T::Encoded, "", ""},
        {19, DVPath::kMySubAccounts, T::Encoded, "", ""},
        {20, DVPath::kAddSubAccount, T::Encoded, "", ""},
        {21, DVPath::kLogout, T::Encoded, "", ""},
        {22, DVPath::kOnlineTime, T::Encoded, "", ""},
        {23, DVPath::kUserHome, T::Encoded, "", ""},
        {24, DVPath::kReadMessage, T::Form, "", ""},
        {25, DVPath::kCoinTopUpWebPay, T::Encoded, "", ""},
        {26, DVPath::kCoinTopUpAppPay, T::Encoded, "", ""},
        {27, DVPath::kRenameSubAccount, T::Encoded, "", ""},
        {28, DVPath::kBindPhone, T::Encoded, "", ""},
        {29, DVPath::kUnbindPhone, T::Encoded, "", ""},
        {30, DVPath::kCoinIncomeRecords, T::Form, "", ""},
        {31, DVPath::kCoinSpendingRecords, T::Form, "", ""},
        {32, DVPath::kVoucherIncomeRecords, T::Form, "", ""},
        {33, DVPath::kVoucherSpendingRecords, T::Form, "", ""},
        {34, DVPath::kStarCoinIncomeRecords, T::Form, "", ""},
        {35, DVPath::kStarCoinSpendingRecords, T::Form, "", ""},
        {36, DVPath::kBookings, T::Form, "", ""},
        {37, DVPath::kMyBookings, T::Form, "", ""},
        {38, DVPath::kCouponList, T::Form, "", ""},
        {39, DVPath::kMyCoupons, T::Form, "", ""},
        {40, DVPath::kCouponRecord, T::Form, "", ""},
        {41, DVPath::kCouponAllRecords, T::Form, "", ""},
        {42, DVPath::kTakeCoupon, T::Encoded, "", ""},
        {43, DVPath::kTakeAllCoupons, T::Encoded, "", ""},
        {44, DVPath::kWelfare, T::Form, "", ""},
        {45, DVPath::kActivities, T::Form, "", ""},
        {46, DVPath::kGiftCards, T::Form, "", ""},
        {47, DVPath::kReceiveGiftCard, T::Encoded, "", ""},
        {48, DVPath::kServerList, T::Form, "", ""},
        {49, DVPath::kGuides, T::Form, "", ""},
        {50, DVPath::kComments, T::Form, "", ""},
        {51, DVPath::kCommentReplies, T::Form, "", ""},
        {52, DVPath::kPostComment, T::Form, "", ""},
        {53, DVPath::kLikeComment, T::Form, "", ""},
        {54, DVPath::kMessageList, T::Form, "", ""},
        {55, DVPath::kPayCoupons, T::Encoded, "", ""},
        {56, DVPath::kPayWays, T::Encoded, "", ""},
        {57, DVPath::kVoucherBalance, T::Encoded, "", ""},
        {58, DVPath::kVoucherOrder, T::Encoded, "", ""},
        {59, DVPath::kStarCoinOrder, T::Encoded, "", ""},
        {60, DVPath::kCoinOrder, T::Encoded, "", ""},
        {61, DVPath::kCoinBalance, T::Encoded, "", ""},
        {62, DVPath::kSdkInfo, T::Encoded, "", ""},
        {63, DVPath::kPayRecords, T::Encoded, "", ""},
        {64, DVPath::kH5Order, T::Encoded, "", ""},
        {65, DVPath::kWebPayOrder, T::Encoded, "", ""},
        {66, DVPath::kWebPayOtherOrder, T::Encoded, "", ""},
        {67, DVPath::kAppPayOrder, T::Encoded, "", ""},
        {68, DVPath::kAppPayOtherOrder, T::Encoded, "", ""},
        {69, DVPath::kWebPayResult, T::Encoded, "", ""},
        {70, DVPath::kAgreementPage, T::WebPage, "", ""},
        {71, DVPath::kPrivacyPage, T::WebPage, "", ""},
    };
    return table;
}

const DVEndpoint* DVEndpoints::find(std::string_view path) {
    // A linear scan over the 65 entries. The text comparison is case-sensitive, so "Login/dologin"
    // would not match "login/dologin", and with a repeated path the first entry wins.
    for (const DVEndpoint& endpoint : paths()) {
        if (path == endpoint.path) {
            return &endpoint;
        }
    }
    // Null only says the path is not in the table. Nothing is raised or logged here.
    return nullptr;
}

std::string DVEndpoints::urlFor(std::string_view path) {
    // Nothing is checked against the table, so an unknown path still gives a URL. For example,
    // "login/logout" gives baseURL() followed directly by "login/logout".
    return baseURL() + std::string(path);
}

std::vector<std::string> DVEndpoints::table() {
    // The six address texts come first, in entry order 1 to 6, each read at this call, so they
    // show the settings as they are now.
    std::vector<std::string> texts = {sdkVersion(), baseURL(), boxAppScheme(), fanliURL(), hostScheme(), boxPage()};
    for (const DVEndpoint& endpoint : paths()) {
        // The paths follow the six addresses, giving 6 + 65 = 71 texts, so entry number n sits at
        // index n - 1.
        texts.emplace_back(endpoint.path);
    }
    return texts;
}
