#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "oskit/foundation/Value.h"

// The platform's wire codec. A request body is the compact JSON of the parameters, in Base64 cut
// into CR LF lines of 64 characters; each Base64 character's code plus the code of the key-table
// entry for its position (position mod 64) is written in decimal, the numbers joined with "_",
// framed by "x" and "y", and the text gzip-compressed. Replies travel the same way back. The
// platform server holds the same key table.
class DecodeGzipBase64 {
public:
    // The encoded body of a JSON-serialisable value; none (with a log line) when it is not.
    static std::optional<std::string> codingJSON(const oskit::Value& object);
    // The JSON value of an encoded reply; nothing when it cannot be decoded (a JSON failure is logged).
    // Line ends in the Base64 text are skipped, so a reply written in lines reads as well.
    static oskit::Value decodingJSON(std::string_view data);
    // gunzip and JSON only, no unscrambling.
    static oskit::Value qzn_decodingJSON(std::string_view data);
    // The UTF-16 code units of a UTF-8 text, one per element (empty for empty or ill-formed text).
    static std::vector<char16_t> getArrayFromStr(std::string_view text);
    // The 64-entry key table, one code unit per entry.
    static const std::array<char16_t, 64>& getArray();
    // The framed text of a Base64 text: "x", the scrambled numbers joined with "_", "y".
    static std::string scrambledText(std::string_view base64);
};
