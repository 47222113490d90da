#pragma once

#include "oskit/foundation/Value.h"

// How the platform server's replies are read: a status under "z", "code" or (form replies) "a",
// success when its integer value is 1 ("1", 1 and "01" alike), and the texts the client shows
// for a transport failure.
namespace DVReply {

inline constexpr const char* kServerErrorText = "服务器错误";
inline constexpr const char* kCannotConnectText = "无法连接服务器";
inline constexpr const char* kTransportFailureCode = "501";

// The status under `key` as an integer; 0 when the reply or the key is missing.
inline int status(const oskit::Value& reply, const char* key) {
    return reply[key].intValue();
}
inline bool isSuccess(const oskit::Value& reply, const char* key) {
    return status(reply, key) == 1;
}

}  // namespace DVReply
