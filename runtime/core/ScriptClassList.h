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

// The classes live in libraries above the core (DOM, images, WebGL ...). Each library hands in its
// publish function with an install call that the host makes before the first engine starts; a
// slot without one publishes nothing. A function may publish the classes of the slots after it
// too (the `Node` slot publishes Node, Text and the element classes). False for an unknown name.
using ScriptClassRegistration = void (*)(JSContextRef context, JSObjectRef target);
bool setScriptClassPublisher(const char* slotName, ScriptClassRegistration publish);

// The fifteen WebGL classes are registered by one function through the slot of `WebGLObject`.
void setWebGLClassRegistration(ScriptClassRegistration registration);

}  // namespace tavix
