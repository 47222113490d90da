#pragma once

#include <optional>
#include <string>

// The amount a player typed on the top-up page, read as exact decimal text: digits with at most
// one point and at most one digit after it, above zero. The server takes it with one decimal
// ("25" is sent as "25.0", "12.5" as "12.5"); anything else is refused here, so a typed amount is
// never rounded into another.
class DVTopUpAmount {
public:
    // The text to send, or nothing when the typed text is no valid amount.
    static std::optional<std::string> fromTyped(const std::string& typed);
};
