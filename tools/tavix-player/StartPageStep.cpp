#include "tools/tavix-player/StartPageStep.h"

#include <chrono>

#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/host/iOSNativeContext.h"

namespace tavix::player {

namespace {

// The longest one wait sleeps before the next frame step.
constexpr std::chrono::milliseconds kStartPagePoll{5};

}  // namespace

void stepWhileStartPageLoads(oskit::Application& app, TavixNativePlayer_ios& player) {
    player.update();
    if (player.getContext() && player.getContext()->started()) {
        app.runLoop().runOnce(0);
        AsyncTaskSystem::waitForMainCallbacks(kStartPagePoll);
    } else {
        app.runLoop().runOnce(std::chrono::duration<double>(kStartPagePoll).count());
    }
}

}  // namespace tavix::player
