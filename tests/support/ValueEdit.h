#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "oskit/foundation/Value.h"

namespace tavix::test {

// `value` with the member at `path` (keys of nested dictionaries) replaced by `member`; an Absent
// member removes it. For tables of replies that differ from a good one in one member.
inline oskit::Value withMember(oskit::Value value, std::vector<std::string> path, oskit::Value member) {
    if (path.empty()) {
        return member;
    }
    const std::string key = path.front();
    path.erase(path.begin());
    value.set(key, withMember(value[key], std::move(path), std::move(member)));
    return value;
}

}  // namespace tavix::test
