#pragma once

#include <optional>
#include <string>
#include <vector>

#include "oskit/foundation/Value.h"
#include "oskit/foundation/ValueReader.h"

// A sub-account of the logged-in account for this game, with its role in the game.
struct DVSuSubNameModel {
    std::string rolename;
    std::string zonename;
    std::string rolelevel;
    // True (as a boolean text) for the sub-account used last.
    std::string lasttime;
    std::string nickname;
    // The sub-account's account name: how the server knows it.
    std::string username;
    // Local only: whether the row shows its role details. Never from the reply.
    bool isShow = false;

    // Every field is a text (a number reads as one); a member of another type refuses the reader.
    static DVSuSubNameModel fromValue(const oskit::ValueReader& dictionary);
    // One model per entry of the list under `key` (none when it is missing): nothing, refusing the
    // reader, when the member is no list of dictionaries or an entry has a member of the wrong type.
    static std::optional<std::vector<DVSuSubNameModel>> modelsIn(const oskit::ValueReader& reply,
                                                                 const char* key);
    bool isLast() const;
};
