/*
 * Registers the publishers of both media script classes under their script names, so every engine
 * context can publish them.
 */
#include "runtime/core/ScriptClassList.h"
#include "runtime/services/media/NativeAudio.h"
#include "runtime/services/media/NativeVideo.h"

namespace tavix {

void installMediaClasses() {
    setScriptClassPublisher("NativeAudio", NativeAudio::publish);
    setScriptClassPublisher("NativeVideo", NativeVideo::publish);
}

}  // namespace tavix
