#pragma once

#include <string>
#include <string_view>
#include <vector>

// How a path of the platform server is reached.
enum class DVTransport {
    // NetWorkManager: POST of the encoded body, encoded reply.
    Encoded,
    // QZNSdpNetTool: form POST, plain JSON reply.
    Form,
    // A page opened in a web view.
    WebPage,
};

// One request path of the platform server (entries 7 to 71 of the endpoint table).
struct DVEndpoint {
    int number;
    const char* path;
    DVTransport transport;
    // Keys whose values are secrets (passwords, codes, tokens, signs) in the request and in the
    // reply, for log lines that must not show them; comma-separated.
    const char* secretRequestKeys;
    const char* secretReplyKeys;
};

// The platform server's request paths, by role.
namespace DVPath {
inline constexpr const char* kSubAccountCheck = "Index/adddllog";
inline constexpr const char* kOneTapRegister = "login/oneRegister";
inline constexpr const char* kPhoneCodeLogin = "Login/telregister";
inline constexpr const char* kTokenLogin = "Login/auto_login";
inline constexpr const char* kForgetPassword = "Sdkhome/forgetpassword";
inline constexpr const char* kSmsCode = "Sdkhome/yzm";
inline constexpr const char* kPasswordLogin = "login/dologin";
inline constexpr const char* kRegister = "login/register";
inline constexpr const char* kRealNameCheck = "login/idcheck";
inline constexpr const char* kLoginNotice = "Sdkmsg/getmsg";
inline constexpr const char* kSetRole = "User/setRole";
inline constexpr const char* kLoginSubAccounts = "loginxiao/xiaohao";
inline constexpr const char* kMySubAccounts = "Sdkhome/myxiaohao";
inline constexpr const char* kAddSubAccount = "loginxiao/addxiaohao";
inline constexpr const char* kLogout = "login/logout";
inline constexpr const char* kOnlineTime = "login/setTime";
inline constexpr const char* kUserHome = "sdkhomexiao/index";
inline constexpr const char* kReadMessage = "Mynews/news";
inline constexpr const char* kCoinTopUpWebPay = "Wxh5ptb/wxpay";
inline constexpr const char* kCoinTopUpAppPay = "Alipay/alipay";
inline constexpr const char* kRenameSubAccount = "Sdkhome/editxiaohao";
inline constexpr const char* kBindPhone = "Sdkhome/bdtel";
inline constexpr const char* kUnbindPhone = "Sdkhome/jiebang";
inline constexpr const char* kCoinIncomeRecords = "Userexpand/getptblog";
inline constexpr const char* kCoinSpendingRecords = "Userexpand/payptblog";
inline constexpr const char* kVoucherIncomeRecords = "Sdkhome/getdjqlog";
inline constexpr const char* kVoucherSpendingRecords = "Sdkhome/paydjqlog";
inline constexpr const char* kStarCoinIncomeRecords = "Sdkhome/getstarcoinlog";
inline constexpr const char* kStarCoinSpendingRecords = "Sdkhome/paystarcoinlog";
inline constexpr const char* kBookings = "Sdkhome/bookinglist";
inline constexpr const char* kMyBookings = "Sdkhome/mybookinglist";
inline constexpr const char* kCouponList = "Sdkdetailxiao/couponlists";
inline constexpr const char* kMyCoupons = "Sdkhomexiao/mycoupon";
inline constexpr const char* kCouponRecord = "Sdkdetailxiao/record";
inline constexpr const char* kCouponAllRecords = "Sdkdetailxiao/allRecord";
inline constexpr const char* kTakeCoupon = "Sdkdetailxiao/getcoupon";
inline constexpr const char* kTakeAllCoupons = "Sdkdetailxiao/getcouponall";
inline constexpr const char* kWelfare = "Sdkdetail/fuli";
inline constexpr const char* kActivities = "Sdkdetail/gameActivity";
inline constexpr const char* kGiftCards = "Sdkdetail1/card";
inline constexpr const char* kReceiveGiftCard = "Card1/receive";
inline constexpr const char* kServerList = "Server/lists2";
inline constexpr const char* kGuides = "Sdkdetail/gonglue";
inline constexpr const char* kComments = "Sdkcomments/get";
inline constexpr const char* kCommentReplies = "Sdkcomments/listscomments";
inline constexpr const char* kPostComment = "Sdkcomments/commit";
inline constexpr const char* kLikeComment = "Sdkcomments/good";
inline constexpr const char* kMessageList = "Mynews/listnews";
inline constexpr const char* kPayCoupons = "payxiao/getcoupons";
inline constexpr const char* kPayWays = "PayBillion/getPayWayios";
inline constexpr const char* kVoucherBalance = "Ttbpay/getDJQ";
inline constexpr const char* kVoucherOrder = "TtbpayBillion/djqpay";
inline constexpr const char* kStarCoinOrder = "TtbpayBillion/starcoinpay";
inline constexpr const char* kCoinOrder = "TtbpayBillion/ttbnew";
inline constexpr const char* kCoinBalance = "Ttbpay/getTTB";
inline constexpr const char* kSdkInfo = "Service/getkefu";
inline constexpr const char* kPayRecords = "pay/payRecords";
inline constexpr const char* kH5Order = "H5pay/pay";
inline constexpr const char* kWebPayOrder = "Wxh5Billion/h5pay";
inline constexpr const char* kWebPayOtherOrder = "Wxh5otherBillion/h5pay";
inline constexpr const char* kAppPayOrder = "AlipayappBillion/apppay";
inline constexpr const char* kAppPayOtherOrder = "AlipayappotherBillion/apppay";
inline constexpr const char* kWebPayResult = "Pay/getUserSuccess";
inline constexpr const char* kAgreementPage = "Agreement/xieyi";
inline constexpr const char* kPrivacyPage = "User/yinsi";
}  // namespace DVPath

// The endpoint table: the SDK version, the server's addresses (made from DVSettings' origin, so
// they follow the setting) and the 65 request paths.
class DVEndpoints {
public:
    // Entry 1: the SDK version text.
    static std::string sdkVersion() { return "4"; }
    // Entry 2: origin + "/sdkapicoupon2/".
    static std::string baseURL();
    // Entries 3 and 4: the box app's URL scheme and the pay notice's suffix to it.
    static std::string boxAppScheme() { return "VornBox://"; }
    static std::string fanliURL() { return "fanliURL"; }
    // Entry 5: the server's host name followed by "://" (the web payment's Referer).
    static std::string hostScheme();
    // Entry 6: origin + "/divevuv/welcome/box".
    static std::string boxPage();

    // Entries 7 to 71, in the table's order.
    static const std::vector<DVEndpoint>& paths();
    // The entry of a request path; null for a path the table does not hold.
    static const DVEndpoint* find(std::string_view path);
    // baseURL() + path.
    static std::string urlFor(std::string_view path);
    // All 71 texts in order, as the table holds them now.
    static std::vector<std::string> table();
};
