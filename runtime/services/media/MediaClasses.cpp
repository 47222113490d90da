#include "runtime/core/ScriptClassList.h"
#include "runtime/services/media/NativeAudio.h"

namespace tavix {

void installMediaClasses() {
    setScriptClassPublisher("NativeAudio", NativeAudio::publish);
}

}  // namespace tavix
