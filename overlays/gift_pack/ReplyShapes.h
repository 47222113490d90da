#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "oskit/foundation/Value.h"
#include "oskit/foundation/ValueReader.h"

// How the overlays read the data of the operator's success replies by path: each path names one
// function that reads every member its screens use through a ValueReader, each with its type.
namespace ReplyShapes {

using Read = void (*)(const oskit::ValueReader&);

struct Shape {
    const char* path;
    Read read;
};

// Reads every dictionary of the list under `key` with `read`.
inline void each(const oskit::ValueReader& data, const char* key, Read read) {
    for (const oskit::ValueReader& entry : data.objects(key).value_or(std::vector<oskit::ValueReader>())) {
        read(entry);
    }
}

inline void texts(const oskit::ValueReader& entry, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        entry.text(key);
    }
}

// Why `data` of a success from `path` is refused by its shape in `shapes`, or "" (also for a path
// without a shape: nothing of it is read).
template <std::size_t N>
std::string refusal(const Shape (&shapes)[N], const std::string& path, const oskit::Value& data) {
    for (const Shape& shape : shapes) {
        if (path == shape.path) {
            const oskit::ValueReader reader(data, "data");
            shape.read(reader);
            return reader.refusal();
        }
    }
    return {};
}

}  // namespace ReplyShapes
