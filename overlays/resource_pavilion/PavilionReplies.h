#pragma once

#include <string>

#include "oskit/foundation/Value.h"

// The members of the operator's success replies that the pavilion reads, each with the type the
// pavilion reads it as: a text (a number reads as one), a whole number (or its decimal text) where
// it takes the integer value, a number or its text where it takes a decimal value, dictionaries
// and lists of them. A reply with any of them of another type is refused as a reply that could not
// be read is, so no tab shows half of it.
namespace PavilionReplies {

// Why the "data" of a success from `path` is refused, or "" when every member read is of its type.
std::string refusal(const std::string& path, const oskit::Value& data);

}  // namespace PavilionReplies
