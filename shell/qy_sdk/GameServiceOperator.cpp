/*
 * Builds the process's operator binding once. Posting goes through the shared network manager,
 * saving through PreservationData's batched write, and configuring fills the shared SDKCategory
 * that signs requests.
 */
#include "shell/qy_sdk/GameServiceOperator.h"

#include "shell/qy_sdk/GameServiceChannel.h"
#include "shell/qy_sdk/PreservationData.h"
#include "shell/qy_sdk/QYNetWorkManager.h"
#include "shell/qy_sdk/SDKCategory.h"

using oskit::Value;

GameServiceOperator& GameServiceOperator::process() {
    static GameServiceOperator server{
        [](const std::string& path, const Value& body, Reply success, Failure failure) {
            // The manager logs transport failures.
            QYNetWorkManager::shareManager().post(
                path, body, [success = std::move(success)](const ServerReply& reply) { success(reply.value()); },
                [failure = std::move(failure)](const oskit::net::HttpError& error, const Value&) {
                    // The failure handler may be null, in which case the reason is dropped; only
                    // the error's text reaches it, and the reply body that came with the error is
                    // ignored.
                    if (failure) {
                        failure(error.text());
                    }
                });
        },
        [](const Entries& entries) { PreservationData::saveNSStringValues(entries); },
        [](const Value& gameId, const Value& channelKey, const Value& channelType,
           GameServiceChannel& channel) {
            SDKCategory& category = SDKCategory::shareSingle();
            category.sdkappid = gameId;
            category.pf = channelKey;
            category.quickchanel = channelType;
            // These closures hold a reference to the channel, so the channel must outlive
            // SDKCategory's use of them.
            category.channelType = [&channel] { return channel.channelType(); };
            category.customChannel = [&channel] { return channel.configValue("customchl"); };
        },
    };
    return server;
}
