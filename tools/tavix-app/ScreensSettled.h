#pragma once

namespace oskit {
class RunLoop;
}

namespace tavix::app {

// Whether the screens shown on `loop` are still, for a screenshot: no window animates, and every
// web view on screen shows its page as loaded (the page is in and a picture of it was taken, so
// the frame drawn now shows it).
bool screensSettled(const oskit::RunLoop& loop);

}  // namespace tavix::app
