#pragma once

#include <optional>
#include <vector>

#include "oskit/foundation/Value.h"

// Safe readers of the lists in the pavilion's replies: a server may send a list short, empty, or
// of another type, and the screens must then show nothing instead of reading past the end.
class PavilionEntries {
public:
    // The dictionaries of `list`, in order; anything else in it is skipped. Not an array: none.
    static std::vector<oskit::Value> dictionaries(const oskit::Value& list);
    // The first entry of `list` when it is a dictionary; nothing for an empty list or another type.
    static std::optional<oskit::Value> first(const oskit::Value& list);
};
