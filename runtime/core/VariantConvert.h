#pragma once

#include "runtime/core/ScriptValue.h"
#include "runtime/core/Variant.h"

#include <JavaScriptCore/JavaScript.h>

namespace tavix {

// The script value of a Variant: objects through wrapObject, typed arrays over the Variant's bytes
// (borrowed views without a copy, owned ones as a copy the engine frees). Never a null value.
JSValueRef variantToJsValue(JSContextRef context, const Variant& value);
// By the value's own type; NaN numbers become 0, typed arrays borrowed views, other objects
// CoreObjects (toCoreObject).
Variant jsValueToVariant(ScriptValue value);
// As the requested kind (0: by own type); a typed array of another type gives an empty view of the
// requested kind.
Variant jsValueToVariantAs(int kind, ScriptValue value);

// The Variant kind of an engine typed-array type (0 for none) and back.
uint32_t variantKindOfTypedArray(JSTypedArrayType type);
JSTypedArrayType typedArrayTypeOfVariantKind(uint32_t kind);

}  // namespace tavix
