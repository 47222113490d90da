#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "oskit/foundation/PropertyList.h"
#include "oskit/foundation/Value.h"

typedef void* plist_t;

namespace oskit::plist {

// The libplist side of property lists and keyed archives; the rest of the code sees Values.

struct NodeFree {
    void operator()(void* node) const;
};
using NodePtr = std::unique_ptr<void, NodeFree>;

constexpr std::size_t kMaxBytes = 64u << 20;
constexpr int kMaxDepth = 256;

// The root node of XML or binary property-list bytes, or null with a reason.
NodePtr parse(std::string_view bytes, PropertyListFormat* format, std::string* error);
std::optional<std::string> serialize(plist_t node, PropertyListFormat format, std::string* error);

// A node tree without keyed-archive references into a Value.
std::optional<Value> toValue(plist_t node, std::string* error, int depth = 0);
// A Value into a new node tree; null for values a property list cannot hold.
NodePtr fromValue(const Value& value, std::string* error, int depth = 0);

}  // namespace oskit::plist
