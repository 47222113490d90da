#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "oskit/foundation/Value.h"
#include "platform_sdk/core/DVPayResponses.h"

// Why a payment did not go through: the platform's error (domain, code, user info).
struct DVPayError {
    std::string domain;
    std::int64_t code = 0;
    oskit::Value userInfo;
};

// Hands a signed order to the payment provider's app and turns the provider's answer into a
// status text and an error for whoever started the payment. One per process; each doPay replaces
// the block, so only the latest starter hears a result. An answer counts only for the order this
// object handed over last, and only once: a hand-back about another order (an old one, or one
// another app made up) is ignored.
class DVPayPlug {
public:
    // (pay way, status text, error; none when paid)
    using Block = std::function<void(std::uint64_t payWay, const std::string& status,
                                     const std::optional<DVPayError>& error)>;

    static DVPayPlug& sharedInstance();

    std::uint64_t payWay() const { return m_payWay; }
    // 0 is the provider's app; no other way starts anything.
    void setPayWay(std::uint64_t payWay) { m_payWay = payWay; }
    const AlipayInfo& alipayInfo() const { return m_alipayInfo; }
    void setAlipayInfo(AlipayInfo info) { m_alipayInfo = std::move(info); }
    const Block& block() const { return m_block; }
    void setBlock(Block block) { m_block = std::move(block); }
    // The provider's last answer that was taken.
    const oskit::Value& alipayResultDic() const { return m_alipayResultDic; }

    // Keeps the block; with pay way 0 starts the payment in the provider's app.
    void doPay(Block block);
    // Hands alipayInfo's signed order to the provider's app with the application's callback scheme.
    void Alipay();
    // The provider's answer: "9000" reports "充值成功"; "6001" "取消充值" with an error of domain
    // "支付失败,用户取消支付"; anything else "充值失败" with domain "支付失败"; the code is the
    // status, the user info {"ErrorInfo": memo}.
    void setAlipayResultDic(const oskit::Value& dic);

    // The application's callback scheme: "DolvexAliPayScheme" + the game id.
    static std::string callbackScheme();
    // The SDK front's URL road: a URL with the callback scheme and the host "safepay" goes to the
    // provider, whose answer comes here. Returns whether the URL was the provider's.
    static bool handleOpenURL(const std::string& url);

    // Forgets everything (tests).
    void reset();

private:
    std::uint64_t m_payWay = 0;
    AlipayInfo m_alipayInfo;
    Block m_block;
    oskit::Value m_alipayResultDic;
    // The order handed to the provider and not yet answered.
    std::optional<std::string> m_pendingOrder;
};
