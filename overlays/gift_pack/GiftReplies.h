#pragma once

#include <string>

#include "oskit/foundation/Value.h"

// The members of the operator's success replies that the gift shops read, each with the type the
// shops read it as: a text (a number reads as one), a whole number (or its decimal text) where a
// shop takes the integer value, a number or its text where it takes a decimal value, and lists of
// dictionaries. A reply with any of them of another type is no success a shop can show: it is
// refused as a reply that could not be read is, so a shop never shows half of it.
namespace GiftReplies {

// Why the "data" of a success from `path` is refused ("data.rootlist[0].goodsid is an array, not
// a whole number"), or "" when every member read is of its type. A path the shops read nothing
// of refuses nothing.
std::string refusal(const std::string& path, const oskit::Value& data);

}  // namespace GiftReplies
