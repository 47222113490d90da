#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <cstdint>

namespace tavix {

// The script objects that stand for uniform locations. Each holds its location's code (see
// UniformLocation) natively, so a uniform call reads it from the argument's handle without an
// engine call, and as the own property `id` (the code minus one), which the batched layer reads.
// Scripts may add their own properties, as engines keep state on locations.

// A new location object of `code`; null for code 0.
JSValueRef makeUniformLocationObject(JSContextRef context, uint32_t code);
// True with `code` set when `value` is a live location object.
bool uniformLocationCode(JSValueRef value, uint32_t& code);
size_t liveUniformLocationObjects();

}  // namespace tavix
