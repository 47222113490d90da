/*
 * Provides the one shared Screen, created on first use.
 */
#include "oskit/ui/Screen.h"

namespace oskit::ui {

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

}  // namespace oskit::ui
