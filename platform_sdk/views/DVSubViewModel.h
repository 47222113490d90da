#pragma once

#include <optional>
#include <vector>

#include "oskit/foundation/Value.h"
#include "oskit/foundation/ValueReader.h"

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

    // The id is a number (or its text), every other field a text; a member of another type refuses
    // the reader.
    static DVSubViewModel modelWithDictionary(const oskit::ValueReader& dictionary);
    // The models of the list under `key`: nothing, refusing the reader, when any entry is no
    // dictionary or has a member of the wrong type; an empty list when the key is missing.
    static std::optional<std::vector<DVSubViewModel>> modelsIn(const oskit::ValueReader& reply,
                                                               const char* key);
};
