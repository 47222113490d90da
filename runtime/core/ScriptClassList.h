#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <span>

namespace tavix {

// One script class (or object) published on `tavix_native` by the engine's init.
struct ScriptClassEntry {
    const char* name;
    // Web-game classes that a mini game does not get.
    bool skipInMiniGame;
    // Sets the constructor or object on `target`; null until the class is built.
    void (*publish)(JSContextRef context, JSObjectRef target);
};

// Every script class, in the order the engine publishes them.
std::span<const ScriptClassEntry> scriptClassList();

// The fifteen WebGL classes live in the rendering layer, which hands in the one function that
// registers them all in their order; the slot of `WebGLObject` calls it.
using ScriptClassRegistration = void (*)(JSContextRef context, JSObjectRef target);
void setWebGLClassRegistration(ScriptClassRegistration registration);

}  // namespace tavix
