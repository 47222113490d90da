#pragma once

#include <string>
#include <vector>

#include "oskit/foundation/Value.h"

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

    static DVSuSubNameModel fromValue(const oskit::Value& dictionary);
    // One model per dictionary of `list` (nothing when it is not a list).
    static std::vector<DVSuSubNameModel> modelsWithArray(const oskit::Value& list);
    bool isLast() const;
};
