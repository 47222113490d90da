#pragma once

#include "oskit/dispatch/RunLoop.h"
#include "oskit/ui/View.h"

// The main queue as the user centre's pages post to it: the loop of the window a view is in, else
// of the key window (a page building before it is shown), else the process's main loop.
class DVMainQueue {
public:
    static oskit::RunLoop& loopFor(const oskit::ui::View& view);
};
