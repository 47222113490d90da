#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "oskit/app/DeviceFacts.h"
#include "oskit/foundation/Value.h"
#include "platform_sdk/core/DVReply.h"
#include "platform_sdk/core/NetWorkManager.h"
#include "platform_sdk/core/ShareVale.h"

// What the request builders share: the session store, the live advertising id, the encoded POST
// and the blocks of a transport failure.
namespace DVRequest {

inline std::shared_ptr<ShareVale> store() {
    return ShareVale::sharedInstance();
}

// The advertising identifier as it reads at the moment of the call (not the stored idfaStr).
inline oskit::Value liveAdvertisingId() {
    return oskit::Value(oskit::DeviceFacts::current().advertisingIdentifier);
}

// `parameters` is a dictionary, an empty one when no field is set (a field set to a missing value
// is left out): the encoder refuses anything else and the request would go with an empty body.
inline void postEncoded(const std::string& path, const oskit::Value& parameters, NetWorkManager::Success success,
                        NetWorkManager::Failure failure) {
    NetWorkManager::sharedInstance().PostCouponURL(path, parameters, std::move(success), std::move(failure));
}

// A transport failure handed to a message block as the client's text.
inline NetWorkManager::Failure failWith(std::function<void(const oskit::Value&)> failed, const char* message) {
    return [failed = std::move(failed), message](const oskit::net::HttpError&) {
        if (failed) {
            failed(oskit::Value(message));
        }
    };
}
// The same for a (message, code) block, with the code "501".
inline NetWorkManager::Failure failWith(std::function<void(const oskit::Value&, const oskit::Value&)> failed,
                                        const char* message) {
    return [failed = std::move(failed), message](const oskit::net::HttpError&) {
        if (failed) {
            failed(oskit::Value(message), oskit::Value(DVReply::kTransportFailureCode));
        }
    };
}

// Calls a block when it is set.
template <typename Block, typename... Arguments>
void call(const Block& block, Arguments&&... arguments) {
    if (block) {
        block(std::forward<Arguments>(arguments)...);
    }
}

// The status read as text is exactly "1" (a number 1 prints so too).
inline bool isTextOne(const oskit::Value& reply, const char* key) {
    return reply[key].description() == "1";
}

}  // namespace DVRequest
