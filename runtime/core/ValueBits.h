#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace tavix {

// Numbers, booleans, null and undefined read from, and numbers written as, the bits of the engine's
// 64-bit value handles, without an engine call. Every engine call takes the engine's lock, and a
// binding call converts several arguments, so this halves or better the cost of WebGL calls.
// The layout is the engine's own: checkValueBits tests it against values the engine makes and turns
// the reading off when one disagrees (then every value is Other and every conversion asks the engine).

enum class ValueBitsKind { Other, Number, Boolean, Null, Undefined };

struct ValueBitsRead {
    ValueBitsKind kind = ValueBitsKind::Other;
    // The number as script converts it: 0 and 1 for the booleans, 0 for null, NaN for undefined.
    double number = 0;
};

// Tests the layout with `context` once per process (later calls keep the first answer). True when
// the bits are read.
bool checkValueBits(JSContextRef context);
bool valueBitsEnabled();

// Other for every object, string, symbol and big integer, for a null handle and when reading is off.
ValueBitsRead readValueBits(JSValueRef value);
// Whether the value is one of the engine's heap cells (an object, string, symbol or big integer);
// false when reading is off.
bool isCellValue(JSValueRef value);
// The handle of a number as the engine makes it; null when reading is off.
JSValueRef numberValueBits(double number);

}  // namespace tavix
