#pragma once

#include "runtime/services/storage/SqliteDatabase.h"

#include <JavaScriptCore/JavaScript.h>

#include <string>
#include <variant>
#include <vector>

namespace tavix {

// A member or key value as the store keeps it: a number, a boolean (kept as 1 or 0) or a text.
// Other values (objects, arrays, null, undefined) have no stored form: members holding them are
// left out of a row, and a key holding one matches nothing.
using IdbValue = std::variant<std::monostate, double, bool, std::string>;

struct IdbMember {
    std::string name;
    IdbValue value;
};
using IdbMembers = std::vector<IdbMember>;

inline bool hasStoredForm(const IdbValue& value) {
    return !std::holds_alternative<std::monostate>(value);
}

// Binds the value as a parameter: a whole number within 2^53 as an integer (so it reads back
// without a fraction), any other number as a double, a boolean as 1 or 0, a text as it is.
void bindIdbValue(SqliteStatement& statement, int index, const IdbValue& value);

// The stored form of a script value (no stored form for anything but numbers, booleans, texts).
IdbValue idbValueFromScript(JSContextRef context, JSValueRef value);
// The object's enumerable property names and values in enumeration order; none for a non-object.
IdbMembers idbMembersFromScript(JSContextRef context, JSValueRef value);

}  // namespace tavix
