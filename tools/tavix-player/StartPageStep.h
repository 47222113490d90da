#pragma once

#include "oskit/app/Application.h"
#include "runtime/host/TavixNativePlayer_ios.h"

namespace tavix::player {

// One unseen frame step while a start page loads, then the wait before the next one. The step
// delivers the page's finished downloads; a finished download is queued for the main thread, and
// the wait ends as soon as one is, since the page's files come one after another and each would
// otherwise wait out a whole poll. A paused context delivers nothing, so then it only polls.
void stepWhileStartPageLoads(oskit::Application& app, TavixNativePlayer_ios& player);

}  // namespace tavix::player
