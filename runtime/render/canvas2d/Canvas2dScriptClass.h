#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace tavix {

// The script class `CanvasRenderingContext2D`: one thin function per native 2D operation. The
// standard properties and methods around it are the adapter's.
JSClassRef canvas2dScriptClass();
void publishCanvas2dClass(JSContextRef context, JSObjectRef target);

}  // namespace tavix
