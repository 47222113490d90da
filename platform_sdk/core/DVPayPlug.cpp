/*
 * Process-wide bridge to the payment provider's app. doPay keeps the result block and, for pay way
 * 0, Alipay hands over the signed order and records it as pending. The answer comes back as a URL
 * through handleOpenURL, which checks scheme and host before the provider service parses it and
 * passes the result to setAlipayResultDic. That method accepts only an answer whose "result"
 * equals the pending order, then clears it so a repeat is dropped.
 */
#include "platform_sdk/core/DVPayPlug.h"

#include "oskit/app/UrlOpener.h"
#include "oskit/foundation/AsciiCase.h"
#include "oskit/foundation/Log.h"
#include "platform_sdk/core/LogSummary.h"
#include "platform_sdk/core/ProviderAppPayment.h"
#include "platform_sdk/core/ShareVale.h"

using oskit::Value;

DVPayPlug& DVPayPlug::sharedInstance() {
    static DVPayPlug plug;
    return plug;
}

void DVPayPlug::doPay(Block block) {
    m_block = std::move(block);
    if (m_payWay == 0) {
        Alipay();
    }
}

std::string DVPayPlug::callbackScheme() {
    return "DolvexAliPayScheme" + ShareVale::sharedInstance()->gameID().description();
}

void DVPayPlug::Alipay() {
    const std::string order = m_alipayInfo.signStr.description();
    m_pendingOrder = order;
    // The completion here only logs; the block hears the answer through handleOpenURL.
    ProviderAppPayment::defaultService().payOrder(order, callbackScheme(), [](const Value& result) {
        oskit::nsLogText("回调 = " + logSummary(result));
    });
}

void DVPayPlug::setAlipayResultDic(const Value& dic) {
    if (!m_pendingOrder || dic["result"].description() != *m_pendingOrder) {
        oskit::nsLog("A provider answer about no order of ours is ignored");
        return;
    }
    // Cleared before the block runs, so a second hand-back of the same order is ignored.
    m_pendingOrder.reset();
    m_alipayResultDic = dic;
    const std::string status = dic["resultStatus"].description();
    if (status == "9000") {
        if (m_block) {
            m_block(m_payWay, "充值成功", std::nullopt);
        }
        return;
    }
    const bool cancelled = status == "6001";
    DVPayError error;
    error.domain = cancelled ? "支付失败,用户取消支付" : "支付失败";
    error.code = dic["resultStatus"].integerValue();
    // The provider may give no memo; the user info still holds the key.
    error.userInfo = Value::dictionary({{"ErrorInfo", dic["memo"] ? dic["memo"] : Value("")}});
    if (m_block) {
        m_block(m_payWay, cancelled ? "取消充值" : "充值失败", error);
    }
}

bool DVPayPlug::handleOpenURL(const std::string& url) {
    const std::string scheme = oskit::UrlOpener::schemeOf(url);
    const std::string expected = oskit::asciiLowered(callbackScheme());
    if (scheme.empty() || scheme != expected || url.compare(scheme.size(), 3, "://") != 0) {
        return false;
    }
    const std::size_t hostStart = scheme.size() + 3;
    const std::size_t hostEnd = url.find_first_of("/?#", hostStart);
    if (url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart) != "safepay") {
        return false;
    }
    ProviderAppPayment::defaultService().processOrderWithPaymentResult(
        url, [](const Value& result) { sharedInstance().setAlipayResultDic(result); });
    return true;
}

void DVPayPlug::reset() {
    *this = DVPayPlug();
}
