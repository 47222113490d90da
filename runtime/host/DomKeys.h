#pragma once

#include <cstdint>
#include <string>

#include "oskit/app/HostWindow.h"

namespace tavix {

// A window's key as a page's KeyboardEvent describes it.
struct DomKey {
    std::string key;       // the character typed, or the key's name ("Enter", "ArrowLeft", "Shift")
    std::string code;      // the physical key ("KeyA", "Digit1", "ShiftLeft"); "" when unknown
    int keyCode = 0;       // the old numeric code browsers still give
    int location = 0;      // 0 standard, 1 left, 2 right, 3 numeric keypad
    int modifierBits = 0;  // the adapter's bits: alt 1, ctrl 2, meta 4, shift 8
};

// The window reports a key by its USB HID usage (the scan code) and the character its layout puts
// on it (the key code: a Unicode code point, or a name's code with bit 30 set).
DomKey domKeyFor(const oskit::KeyEvent& event);

}  // namespace tavix
