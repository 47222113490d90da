#pragma once

#include <climits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "oskit/foundation/Log.h"
#include "oskit/foundation/Value.h"
#include "oskit/foundation/ValueReader.h"

// How the platform server's replies are read: a status under "z", "code" or (form replies) "a",
// success when its integer value is 1 ("1", 1 and "01" alike), and the texts the client shows
// for a transport failure.
namespace DVReply {

inline constexpr const char* kServerErrorText = "服务器错误";
inline constexpr const char* kCannotConnectText = "无法连接服务器";
inline constexpr const char* kTransportFailureCode = "501";

// The status under `key` as an integer: a whole number or the decimal text of one; 0 when the
// reply or the key is missing or holds anything else (1.5, "1abc", true and a list are no status,
// and certainly no success).
inline int status(const oskit::Value& reply, const char* key) {
    const std::optional<std::int64_t> value = oskit::wholeNumberOf(reply[key]);
    return value && *value >= INT_MIN && *value <= INT_MAX ? static_cast<int>(*value) : 0;
}
inline bool isSuccess(const oskit::Value& reply, const char* key) {
    return status(reply, key) == 1;
}

// The server's message under `key` when it is a text (or a number); nothing otherwise, so that a
// page shows its own text instead of the printout of a list.
inline oskit::Value message(const oskit::Value& reply, const char* key) {
    return oskit::ValueReader(reply).textValue(key);
}

// What `read` makes of a success reply, reading the members through one reader; nothing, and one
// log line, when a member it reads has another type: the caller then fails as it does for a reply
// that could not be decoded.
template <typename Read>
auto readSuccess(const oskit::Value& reply, Read read)
    -> std::optional<decltype(read(std::declval<const oskit::ValueReader&>()))> {
    const oskit::ValueReader reader(reply);
    auto result = read(reader);
    if (reader.refused()) {
        oskit::nsLog("The platform's server sent a success that is refused: %s", reader.refusal().c_str());
        return std::nullopt;
    }
    return result;
}

// The object under `key` that a success cannot do without: missing, it refuses the reading as a
// member of the wrong type does.
inline oskit::ValueReader requiredObject(const oskit::ValueReader& reply, const char* key) {
    oskit::ValueReader object = reply.object(key);
    if (!object.value().isDictionary()) {
        object.refuse("the reply has no object \"" + std::string(key) + "\"");
    }
    return object;
}

// One model per entry of the list under `key`, each read by `read`; an empty list when the member is
// missing, nothing (with the reader refused) when it is no list of dictionaries or an entry has a
// member of the wrong type.
template <typename Read>
auto readList(const oskit::ValueReader& reply, const char* key, Read read)
    -> std::optional<std::vector<decltype(read(std::declval<const oskit::ValueReader&>()))>> {
    std::vector<decltype(read(std::declval<const oskit::ValueReader&>()))> models;
    for (const oskit::ValueReader& entry : reply.objects(key).value_or(std::vector<oskit::ValueReader>())) {
        models.push_back(read(entry));
    }
    if (reply.refused()) {
        return std::nullopt;
    }
    return models;
}

// The reply model of a success reply, or nothing as above.
template <typename Model>
std::optional<Model> readModel(const oskit::Value& reply) {
    return readSuccess(reply,
                       [](const oskit::ValueReader& members) { return Model::responseWithDic(members); });
}

}  // namespace DVReply
