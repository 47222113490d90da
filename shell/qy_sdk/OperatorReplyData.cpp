/*
 * Reads the operator server's init and login replies into typed records through a ValueReader.
 * When the reader refused any read, it returns nothing and passes on the reader's reason.
 */
#include "shell/qy_sdk/OperatorReplyData.h"

#include "oskit/foundation/ValueReader.h"

using oskit::Value;
using oskit::ValueReader;

namespace {

// The read data, or nothing with the reader's reason.
template <typename Data>
std::optional<Data> ifAccepted(const ValueReader& reader, Data data, std::string* why) {
    // When this runs, every member read in the caller's argument list has already happened,
    // because arguments are evaluated before the call, so the refusal state covers all of them.
    if (reader.refused()) {
        if (why) {
            *why = reader.refusal();
        }
        return std::nullopt;
    }
    return data;
}

}  // namespace

std::optional<OperatorInitData> OperatorInitData::read(const Value& reply, std::string* why) {
    const ValueReader reader(reply);
    const ValueReader data = reader.object("data");
    return ifAccepted(reader,
                      OperatorInitData{data.textValue("gameid"), data.textValue("time"),
                                       data.textValue("enable_activity"), data.textValue("enable_source")},
                      why);
}

std::optional<OperatorLoginData> OperatorLoginData::read(const Value& reply, std::string* why) {
    const ValueReader reader(reply);
    const ValueReader data = reader.object("data");
    return ifAccepted(
        reader,
        OperatorLoginData{data.textValue("uid"), data.textValue("token"), data.textValue("username"),
                          data.textValue("time"), data.textValue("nickname")},
        why);
}
