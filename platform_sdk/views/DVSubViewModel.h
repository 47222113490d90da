#pragma once

#include <vector>

#include "oskit/foundation/Value.h"

// One sub-account of a platform account, as the server lists it ("id" is the sub-account id; the
// other fields come from keys of their own name). Values stay as the reply gives them.
struct DVSubViewModel {
    oskit::Value xiaohao_id;
    oskit::Value nickname;
    oskit::Value username;
    oskit::Value sign;
    oskit::Value login_time;
    // Boolean value: the sub-account used last.
    oskit::Value lasttime;

    static DVSubViewModel modelWithDictionary(const oskit::Value& dictionary);
    // The models of the dictionaries in `list` (entries that are not dictionaries are skipped;
    // anything but a list gives none).
    static std::vector<DVSubViewModel> modelsWithArray(const oskit::Value& list);
};
