/*
 * Scripts two platform paths with static handlers that keep no state: the welfare page's fixed
 * rebate, VIP table and text, and a paged list of server openings built from each server's number.
 */
#include "tools/tavix-demo-servers/DemoWelfare.h"

#include <algorithm>

#include "platform_sdk/core/DVEndpoints.h"

namespace tavix::demo {

namespace {

using oskit::Value;
using test::valueReply;

constexpr const char* kWelfareText =
    "1. 单日累计充值满100元，可联系客服领取专属礼包一份。\n"
    "2. 单日累计充值满500元，额外赠送限定时装一套。\n"
    "3. 活动期间每日登录即可领取体力与钻石，连续登录七天更有神秘大礼。\n"
    "4. 所有福利以游戏内邮件形式发放，请注意查收；如有疑问请联系客服。";

}  // namespace

void DemoWelfare::serve(test::FakePlatformServer& server) {
    server.replyWith(DVPath::kWelfare, welfare);
    server.replyWith(DVPath::kServerList, servers);
}

DemoWelfare::Reply DemoWelfare::welfare(const Received&) {
    Value vip = Value::array({});
    // Five VIP levels, VIP1 to VIP5, each paired by index with its recharge amount.
    const char* recharges[] = {"100元", "500元", "1000元", "3000元", "5000元"};
    for (int i = 0; i < 5; ++i) {
        vip.append(Value::dictionary({{"item1", "VIP" + std::to_string(i + 1)}, {"item2", recharges[i]}}));
    }
    return valueReply(Value::dictionary(
        {{"a", 1},
         {"b", "ok"},
         {"c", Value::dictionary({{"fanli", "单日充值满100元返10%平台币，满500元返15%"},
                                  {"vipList", vip},
                                  {"box_content", kWelfareText}})}}));
}

// "pagecode": two pages of eight servers, the first ones open.
DemoWelfare::Reply DemoWelfare::servers(const Received& request) {
    constexpr int kPages = 2;
    constexpr int kPerPage = 8;
    // The page is clamped to 1..2, so 0 or a negative value gives page 1 and 3 or more gives page
    // 2, never an error.
    const int page = std::max(1, std::min(kPages, static_cast<int>(request.parameters["pagecode"].intValue())));
    Value lists = Value::array({});
    for (int i = 0; i < kPerPage; ++i) {
        // Page 2 numbers its servers 9 to 16. Odd numbers open at 10:00, and status is true only
        // up to 12, so servers 13 to 16 show as not yet open.
        const int number = (page - 1) * kPerPage + i + 1;
        lists.append(Value::dictionary({{"servername", "双线" + std::to_string(number) + "服"},
                                        {"day", "12月" + std::to_string(number + 1) + "日"},
                                        {"hour", number % 2 ? "10:00" : "18:00"},
                                        {"status", number <= 12}}));
    }
    return valueReply(Value::dictionary({{"auto", true}, {"lists", lists}, {"now_page", page}, {"total_page", kPages}}));
}

}  // namespace tavix::demo
