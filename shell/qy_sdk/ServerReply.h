#pragma once

#include <optional>
#include <string>

#include "oskit/foundation/Value.h"

// A reply of the game operator's server, {code, msg, data, time}, checked for its shape: a JSON
// object whose "code" is a text or a number. Members keep the JSON type the server sent; a
// missing member reads as Absent.
class ServerReply {
public:
    // The reply, or nothing (with the reason in `why`) when `object` does not have the shape.
    static std::optional<ServerReply> fromValue(const oskit::Value& object, std::string* why = nullptr);

    const oskit::Value& code() const { return m_value["code"]; }
    const oskit::Value& msg() const { return m_value["msg"]; }
    const oskit::Value& data() const { return m_value["data"]; }
    // The server's Unix time in seconds.
    const oskit::Value& time() const { return m_value["time"]; }
    // The whole decoded object.
    const oskit::Value& value() const { return m_value; }

    // The text form ("%@") of "code": the number 1 and the text "1" both give "1".
    std::string codeText() const { return code().description(); }
    // Success is a code text of exactly "1" ("01" and "1.0" as texts are failures).
    bool isSuccess() const { return codeText() == "1"; }

private:
    explicit ServerReply(const oskit::Value& value) : m_value(value) {}
    oskit::Value m_value;
};
