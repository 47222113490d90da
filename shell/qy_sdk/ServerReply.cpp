/*
 * Checks a decoded server reply before wrapping it: fromValue accepts only a dictionary with a
 * text or numeric "code" and a non-container "msg", and writes the reason for any refusal to `why`
 * when it is given.
 */
#include "shell/qy_sdk/ServerReply.h"

std::optional<ServerReply> ServerReply::fromValue(const oskit::Value& object, std::string* why) {
    const auto refuse = [why](const char* reason) -> std::optional<ServerReply> {
        if (why) {
            *why = reason;
        }
        return std::nullopt;
    };
    if (!object.isDictionary()) {
        return refuse("the reply is not a JSON object");
    }
    const oskit::Value& code = object["code"];
    // A boolean is no code the server sends; texts and numbers are.
    if (!code.isString() && !code.isInteger() && !code.isDouble()) {
        return refuse("the reply has no text or number \"code\"");
    }
    const oskit::Value& msg = object["msg"];
    // An absent or plain msg passes; only arrays and dictionaries are refused.
    if (msg.isArray() || msg.isDictionary()) {
        return refuse("the reply's \"msg\" is not a text");
    }
    return ServerReply(object);
}
