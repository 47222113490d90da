/*
 * Checks the static responseWithDic factories of the reply models without a server. It covers
 * which reply values keep the kind the server sent and which become text, how each model maps the
 * same short keys to different fields, and which models read from a nested "data" dictionary. It
 * also covers how list replies become row vectors and what empty or undecodable input yields.
 */
#include "platform_sdk/core/DVInfoResponses.h"
#include "platform_sdk/core/DVLoginResponses.h"
#include "platform_sdk/core/DVPayResponses.h"

#include <gtest/gtest.h>

#include "tests/support/ValuePrinter.h"

namespace {

using oskit::Value;

// GetNotice reads status, id and content from data. The integer status 1 becomes text "1" while id
// stays the integer 7, and a reply without data gives a status of text "(null)" rather than an
// absent value. WeiXinInfo turns its integer timestamp into text, and a missing sign stays absent.
TEST(ReplyModels, ValuesKeepTheKindTheServerSent) {
    LoginOut out = LoginOut::responseWithDic(Value::dictionary({{"z", 1}, {"b", "已退出"}}));
    EXPECT_TRUE(out.code.isInteger());
    EXPECT_EQ(out.code.intValue(), 1);
    EXPECT_EQ(out.mesage.string(), "已退出");

    GetNotice notice = GetNotice::responseWithDic(
        Value::dictionary({{"code", "1"}, {"msg", "ok"}, {"data", Value::dictionary({{"status", 1}, {"id", 7}, {"content", "公告"}})}}));
    EXPECT_EQ(notice.status, Value("1"));
    EXPECT_TRUE(notice.noticeId.isInteger());
    EXPECT_EQ(notice.noticeId.intValue(), 7);
    EXPECT_EQ(notice.content.string(), "公告");
    EXPECT_EQ(notice.code.string(), "1");
    EXPECT_EQ(GetNotice::responseWithDic(Value::dictionary({{"code", 1}})).status.string(), "(null)");

    WeiXinInfo weixin = WeiXinInfo::responseWithDic(
        Value::dictionary({{"data", Value::dictionary({{"timestamp", 1700000000}, {"appid", "wx1"}})}}));
    EXPECT_EQ(weixin.timestamp, Value("1700000000"));
    EXPECT_EQ(weixin.appid.string(), "wx1");
    EXPECT_TRUE(weixin.sign.isAbsent());
}

// One reply holding every short key goes through many models to pin each model's own key map. In
// LoginResult, for example, b, c, d, e and x land in userName, urserPwd, sign, sinceTime and
// mesage, while RegisterResult reads c and d as userPwd and mesage.
TEST(ReplyModels, KeyMapsPerModel) {
    const Value reply = Value::dictionary({{"z", 1}, {"b", "B"}, {"c", "C"}, {"d", "D"}, {"e", "E"}, {"x", "X"},
                                           {"sid", "S"}, {"rz", 0}, {"ic", 1}, {"isck", 2}, {"frz", "1"},
                                           {"nrz", "2"}, {"lmit", 60}});
    LoginResult login = LoginResult::responseWithDic(reply);
    EXPECT_EQ(login.userName.string(), "B");
    EXPECT_EQ(login.urserPwd.string(), "C");
    EXPECT_EQ(login.sign.string(), "D");
    EXPECT_EQ(login.sinceTime.string(), "E");
    EXPECT_EQ(login.mesage.string(), "X");
    EXPECT_EQ(login.sid.string(), "S");
    EXPECT_EQ(login.isCancel.intValue(), 1);
    // With this reply isMustRZ comes out true, while a reply holding only z leaves it false, as
    // the check below shows.
    EXPECT_TRUE(login.isMustRZ);
    EXPECT_EQ(login.rzStatus.string(), "2");
    EXPECT_EQ(login.lmitTime.intValue(), 60);
    EXPECT_FALSE(LoginResult::responseWithDic(Value::dictionary({{"z", 1}})).isMustRZ);

    RegisterResult registered = RegisterResult::responseWithDic(reply);
    EXPECT_EQ(registered.userPwd.string(), "C");
    EXPECT_EQ(registered.mesage.string(), "D");
    // RegisterResult takes neither d as sign nor e as sinceTime; those stay absent even though the
    // reply has both keys.
    EXPECT_TRUE(registered.sign.isAbsent());
    EXPECT_TRUE(registered.sinceTime.isAbsent());

    rzResult realName = rzResult::responseWithDic(reply);
    EXPECT_EQ(realName.mesage.string(), "B");
    EXPECT_TRUE(realName.isMustRZ);

    EXPECT_EQ(PtbPay::responseWithDic(reply).orderID.string(), "B");
    EXPECT_EQ(PtbPay::responseWithDic(reply).mesage.string(), "C");
    EXPECT_EQ(DiscountPayWay::responseWithDic(reply).orderID.string(), "B");
    EXPECT_EQ(GetMyPtbResult::responseWithDic(reply).ptb.string(), "B");
    EXPECT_EQ(GetMyDiscountResult::responseWithDic(reply).discountNum.string(), "B");
    EXPECT_EQ(AlipayInfo::responseWithDic(reply).signStr.string(), "C");
    EXPECT_TRUE(AlipayInfo::responseWithDic(reply).code.isAbsent());
    // NotifyServer has both messge and mesage fields: b fills messge, and mesage stays absent for
    // this reply.
    NotifyServer notify = NotifyServer::responseWithDic(reply);
    EXPECT_EQ(notify.messge.string(), "B");
    EXPECT_TRUE(notify.mesage.isAbsent());
    EXPECT_EQ(notify.url.string(), "C");
    QuickPay quick = QuickPay::responseWithDic(reply);
    EXPECT_EQ(quick.url.string(), "B");
    EXPECT_EQ(quick.orderID.string(), "D");

    // These two models read their keys from the nested data dictionary, so the same reply is
    // wrapped once more.
    const Value nested = Value::dictionary({{"data", reply}});
    HelpQQAndTel help = HelpQQAndTel::responseWithDic(nested);
    EXPECT_EQ(help.QQ.string(), "B");
    EXPECT_EQ(help.TEL.intValue(), 1);
    EXPECT_EQ(help.mesage.string(), "D");
    EXPECT_EQ(GameDetail::responseWithDic(nested).downLoadURL.string(), "E");
    EXPECT_TRUE(GameDetail::responseWithDic(nested).gameName.isAbsent());
}

// A data array becomes a vector of row models. A row holding only z still counts as a row, and
// data given as a dictionary rather than an array leaves dataArray null.
TEST(ReplyModels, ListsAndEmptyReplies) {
    OrderRecords records = OrderRecords::responseWithDic(Value::dictionary(
        {{"z", 1},
         {"data", Value::array({Value::dictionary({{"z", "o1"}, {"b", "6.00"}, {"paytype", "5"}, {"create_time", "t"}, {"d", "d1"}}),
                                Value::dictionary({{"z", "o2"}})})}}));
    ASSERT_TRUE(records.dataArray);
    ASSERT_EQ(records.dataArray->size(), 2u);
    EXPECT_EQ((*records.dataArray)[0].orderID.string(), "o1");
    EXPECT_EQ((*records.dataArray)[0].Paytype.string(), "5");
    EXPECT_EQ((*records.dataArray)[1].orderID.string(), "o2");
    // The top-level z does not fill OrderRecords' code, which stays absent.
    EXPECT_TRUE(records.code.isAbsent());
    EXPECT_FALSE(OrderRecords::responseWithDic(Value::dictionary({{"data", Value::dictionary({{"z", 1}})}})).dataArray);

    PayWay ways = PayWay::responseWithDic(Value::dictionary(
        {{"code", 1}, {"msg", "m"}, {"data", Value::array({Value::dictionary({{"z", 5}, {"b", "支付宝"}})})}}));
    ASSERT_TRUE(ways.data);
    // The row's integer z stays an integer in code.
    EXPECT_EQ((*ways.data)[0].code.intValue(), 5);
    EXPECT_EQ((*ways.data)[0].mesage.string(), "支付宝");

    DVBaseResponse base = DVBaseResponse::responseWithDic(Value::dictionary({{"code", 1}, {"msg", "x"}}));
    // The base model reads neither code nor msg, so both fields stay absent here.
    EXPECT_TRUE(base.code.isAbsent());
    EXPECT_TRUE(base.mesage.isAbsent());
    // Nothing (an undecodable reply) makes an empty model, never a failure.
    LoginResult none = LoginResult::responseWithDic(Value());
    EXPECT_TRUE(none.code.isAbsent());
    // An absent code reads as 0 through intValue, so callers comparing against 0 cannot tell
    // absent from zero.
    EXPECT_EQ(none.code.intValue(), 0);
}

}  // namespace
