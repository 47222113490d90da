#pragma once

#include <optional>
#include <string>

#include "oskit/foundation/Value.h"

// The members of a successful reply of the game operator's server that the shell reads, each with
// the type it must have. A reply with a member of another type (a "gameid" that is a list) is no
// success the shell can act on: read() gives nothing, and the reason, and the caller refuses the
// reply as it refuses a malformed one. Missing members stay missing (the shell has a rule for
// each); present ones keep the type the server sent, as the notifications hand them on.

// "/v1/game/init": data's "gameid" and "time", and the two switches the game hears of.
struct OperatorInitData {
    oskit::Value gameId;
    oskit::Value time;
    oskit::Value enableActivity;
    oskit::Value enableSource;

    static std::optional<OperatorInitData> read(const oskit::Value& reply, std::string* why);
};

// "/v1/user/channelLogin" and "/v1/user/login": the account data members.
struct OperatorLoginData {
    oskit::Value uid;
    oskit::Value token;
    oskit::Value username;
    oskit::Value time;
    oskit::Value nickname;

    static std::optional<OperatorLoginData> read(const oskit::Value& reply, std::string* why);
};
