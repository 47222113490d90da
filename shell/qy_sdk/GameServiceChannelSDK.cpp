/*
 * Binds GameServiceChannel to the channel SDK's shared object. Each call forwards to that object,
 * after turning the shell's role and payment records into the SDK's own record types. start wraps
 * the product key and code into the dictionary the SDK expects. process() hands out one static
 * instance made on first use, so every caller reaches the same adapter.
 */
#include "shell/qy_sdk/GameServiceChannel.h"

#include "channel_sdk/ChannelSDK.h"

namespace {

// Each role field becomes text, or empty text when the value has none, so the SDK record gets a
// string for every field; the party name goes through the record's own setter instead.
ChannelRoleInfo channelRole(const GameServiceRole& role) {
    ChannelRoleInfo info;
    info.serverName = ChannelRoleInfo::textOr(role.serverName, "");
    info.gameRoleName = ChannelRoleInfo::textOr(role.roleName, "");
    info.serverId = ChannelRoleInfo::textOr(role.serverId, "");
    info.gameRoleID = ChannelRoleInfo::textOr(role.roleId, "");
    info.gameUserBalance = ChannelRoleInfo::textOr(role.balance, "");
    info.vipLevel = ChannelRoleInfo::textOr(role.vipLevel, "");
    info.gameUserLevel = ChannelRoleInfo::textOr(role.roleLevel, "");
    info.setPartyName(role.partyName);
    return info;
}

// The channel SDK's shared object, in its own record types.
class SharedChannelSDK final : public GameServiceChannel {
public:
    void start(const std::string& productKey, const std::string& productCode, oskit::Application* application,
               const oskit::Value& launchOptions) override {
        // The key and code travel as a two-entry dictionary under the SDK's own key names.
        ChannelSDK::shared().start(oskit::Value::dictionary({{ChannelSDK::kProductKey, productKey},
                                                             {ChannelSDK::kProductCode, productCode}}),
                                   application, launchOptions);
    }
    int channelType() override { return ChannelSDK::shared().channelType(); }
    int login() override { return ChannelSDK::shared().login(); }
    void logout() override { ChannelSDK::shared().logout(); }
    oskit::Value currentUserId() override { return ChannelSDK::shared().userId(); }
    oskit::Value configValue(const std::string& key) override {
        return ChannelSDK::shared().configValue(key);
    }
    // Goods id and product name become text, empty when absent; the game order id is copied
    // unchanged so the SDK can report it back as cpOrderId.
    int pay(const GameServicePayment& payment, const GameServiceRole& role) override {
        ChannelProductInfo product;
        product.goodsID = ChannelRoleInfo::textOr(payment.goodsId, "");
        product.productName = ChannelRoleInfo::textOr(payment.productName, "");
        product.productOrderID = payment.gameOrderId;
        product.count = static_cast<std::uint64_t>(payment.count);
        product.amount = payment.amount;
        product.callbackUrl = payment.callbackUrl;
        product.extrasParams = payment.extra;
        return ChannelSDK::shared().pay(product, channelRole(role));
    }
    void updateRole(const GameServiceRole& role, bool created) override {
        ChannelSDK::shared().updateRole(channelRole(role), created);
    }
};

}  // namespace

GameServiceChannel& GameServiceChannel::process() {
    static SharedChannelSDK channel;
    return channel;
}
