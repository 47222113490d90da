#pragma once

#include <memory>

#include "oskit/app/AlertPresenter.h"
#include "oskit/dispatch/RunLoop.h"

namespace oskit {

// Shows alerts with SDL_ShowMessageBox, one at a time, in the order presented. present() only
// queues; the box is shown from a block posted to `loop`, and while it is open it blocks the loop
// (a later view toolkit draws alerts itself). The button callback is posted to `loop`.
// dismissAll() drops the queued alerts (an open box stays until answered; its callback then does
// not run). `sdlWindow` (an SDL_Window*, may be null) parents the box.
std::unique_ptr<AlertPresenter> makeSdlAlertPresenter(RunLoop& loop, void* sdlWindow);

}  // namespace oskit
