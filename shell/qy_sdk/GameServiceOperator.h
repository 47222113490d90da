#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "oskit/foundation/Value.h"

class GameServiceChannel;

// How the game-service client reaches the game operator's server and the shell's stored state.
// The process's own goes through QYNetWorkManager, PreservationData and SDKCategory.
struct GameServiceOperator {
    using Reply = std::function<void(const oskit::Value& reply)>;
    // Why no reply came: the transport failed, or what came was no {code, ...} object.
    using Failure = std::function<void(const std::string& reason)>;

    // POSTs `body` to `path` ("/v1/...?"); `success` gets the decoded {code, msg, data, time} reply
    // on the main loop, or `failure` (may be null) the reason none came. Exactly one is called.
    std::function<void(const std::string& path, const oskit::Value& body, Reply success, Failure failure)> post;
    // Key and value pairs stored together; an Absent value removes its key.
    using Entries = std::vector<std::pair<std::string, oskit::Value>>;

    // Stores every entry, in order, with one write of the stored state.
    std::function<void(const Entries& entries)> save;
    // Hands the game id, the channel key (the key of the request signature), the channel type text
    // and the channel (whose type and "customchl" every request carries) to the request signer.
    std::function<void(const oskit::Value& gameId, const oskit::Value& channelKey,
                       const oskit::Value& channelType, GameServiceChannel& channel)>
        configure;

    // The process's own: QYNetWorkManager's shared manager, PreservationData and SDKCategory.
    static GameServiceOperator& process();
};
