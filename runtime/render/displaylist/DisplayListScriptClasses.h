#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace tavix {

// Puts the constructors NrNode, NativeBitmapData, NativeFilter and NativeRenderBuffer on `target`
// in that order.
void registerDisplayListClasses(JSContextRef context, JSObjectRef target);

// Hands registerDisplayListClasses to the engine's class list and the display-list functions to
// `tavix_native`, for every engine started afterwards.
void installDisplayList();

}  // namespace tavix
