#include "runtime/host/DomKeys.h"

#include "oskit/foundation/AsciiCase.h"
#include "oskit/foundation/AsciiClass.h"

namespace tavix {

namespace {

// Modifier bits as the window reports them.
constexpr std::uint16_t kShift = 0x0003, kCtrl = 0x00c0, kAlt = 0x0300, kMeta = 0x0c00, kNumLock = 0x1000,
                        kCapsLock = 0x2000;
// Key codes of keys without a character carry this bit.
constexpr std::int32_t kNamedKeyBit = 1 << 30;

enum Location { Standard = 0, Left = 1, Right = 2, Numpad = 3 };

struct KeyRow {
    int usage;         // USB HID usage (keyboard page)
    const char* code;  // KeyboardEvent.code
    const char* name;  // the key's name; null where the layout's character is the key
    int keyCode;
    int location;
};

// Keys the table does not list (letters and digits) are worked out in physicalKey().
constexpr KeyRow kKeys[] = {
    {40, "Enter", "Enter", 13, Standard},
    {41, "Escape", "Escape", 27, Standard},
    {42, "Backspace", "Backspace", 8, Standard},
    {43, "Tab", "Tab", 9, Standard},
    {44, "Space", nullptr, 32, Standard},
    {45, "Minus", nullptr, 189, Standard},
    {46, "Equal", nullptr, 187, Standard},
    {47, "BracketLeft", nullptr, 219, Standard},
    {48, "BracketRight", nullptr, 221, Standard},
    {49, "Backslash", nullptr, 220, Standard},
    {50, "Backslash", nullptr, 220, Standard},  // the non-US # key sits where the backslash is
    {51, "Semicolon", nullptr, 186, Standard},
    {52, "Quote", nullptr, 222, Standard},
    {53, "Backquote", nullptr, 192, Standard},
    {54, "Comma", nullptr, 188, Standard},
    {55, "Period", nullptr, 190, Standard},
    {56, "Slash", nullptr, 191, Standard},
    {57, "CapsLock", "CapsLock", 20, Standard},
    {70, "PrintScreen", "PrintScreen", 44, Standard},
    {71, "ScrollLock", "ScrollLock", 145, Standard},
    {72, "Pause", "Pause", 19, Standard},
    {73, "Insert", "Insert", 45, Standard},
    {74, "Home", "Home", 36, Standard},
    {75, "PageUp", "PageUp", 33, Standard},
    {76, "Delete", "Delete", 46, Standard},
    {77, "End", "End", 35, Standard},
    {78, "PageDown", "PageDown", 34, Standard},
    {79, "ArrowRight", "ArrowRight", 39, Standard},
    {80, "ArrowLeft", "ArrowLeft", 37, Standard},
    {81, "ArrowDown", "ArrowDown", 40, Standard},
    {82, "ArrowUp", "ArrowUp", 38, Standard},
    {83, "NumLock", "NumLock", 144, Numpad},
    {84, "NumpadDivide", "/", 111, Numpad},
    {85, "NumpadMultiply", "*", 106, Numpad},
    {86, "NumpadSubtract", "-", 109, Numpad},
    {87, "NumpadAdd", "+", 107, Numpad},
    {88, "NumpadEnter", "Enter", 13, Numpad},
    {100, "IntlBackslash", nullptr, 220, Standard},
    {101, "ContextMenu", "ContextMenu", 93, Standard},
    {103, "NumpadEqual", "=", 187, Numpad},
    {224, "ControlLeft", "Control", 17, Left},
    {225, "ShiftLeft", "Shift", 16, Left},
    {226, "AltLeft", "Alt", 18, Left},
    {227, "MetaLeft", "Meta", 91, Left},
    {228, "ControlRight", "Control", 17, Right},
    {229, "ShiftRight", "Shift", 16, Right},
    {230, "AltRight", "Alt", 18, Right},
    {231, "MetaRight", "Meta", 92, Right},
};

// The keypad's digit keys (usages 89..98 are 1..9, 0; 99 is the decimal point): digits with Num
// Lock on, else the navigation keys printed under them, as a browser reports them.
struct KeypadKey {
    const char* digit;
    int digitKeyCode;
    const char* navigation;
    int navigationKeyCode;
};
constexpr KeypadKey kKeypad[] = {
    {"1", 97, "End", 35},       {"2", 98, "ArrowDown", 40}, {"3", 99, "PageDown", 34}, {"4", 100, "ArrowLeft", 37},
    {"5", 101, "Clear", 12},    {"6", 102, "ArrowRight", 39}, {"7", 103, "Home", 36},   {"8", 104, "ArrowUp", 38},
    {"9", 105, "PageUp", 33},   {"0", 96, "Insert", 45},    {".", 110, "Delete", 46},
};

// The character a printable key gives with Shift on a US layout; other characters stay.
char shifted(char c) {
    static constexpr const char* kPlain = "`1234567890-=[]\\;',./";
    static constexpr const char* kShifted = "~!@#$%^&*()_+{}|:\"<>?";
    for (int i = 0; kPlain[i]; ++i) {
        if (kPlain[i] == c) {
            return kShifted[i];
        }
    }
    return c;
}

void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x110000) {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

// The character the layout puts on the key, with Shift and Caps Lock applied to ASCII; "" for a
// key without one.
std::string typedCharacter(std::int32_t keyCode, std::uint16_t modifiers) {
    if (keyCode < 0x20 || (keyCode & kNamedKeyBit) || keyCode == 0x7f || keyCode >= 0x110000) {
        return {};
    }
    if (keyCode >= 0x80) {
        std::string text;
        appendUtf8(text, static_cast<std::uint32_t>(keyCode));
        return text;
    }
    char c = static_cast<char>(keyCode);
    const bool shift = (modifiers & kShift) != 0;
    if (oskit::asciiIsAlpha(c)) {
        const bool upper = shift != ((modifiers & kCapsLock) != 0);
        c = upper ? oskit::asciiUpper(c) : oskit::asciiLower(c);
    } else if (shift) {
        c = shifted(c);
    }
    return std::string(1, c);
}

}  // namespace

DomKey domKeyFor(const oskit::KeyEvent& event) {
    DomKey dom;
    const int usage = event.scanCode;
    const std::uint16_t mods = event.modifiers;
    dom.modifierBits = ((mods & kAlt) ? 1 : 0) | ((mods & kCtrl) ? 2 : 0) | ((mods & kMeta) ? 4 : 0) |
                       ((mods & kShift) ? 8 : 0);
    const std::string typed = typedCharacter(event.keyCode, mods);
    if (usage >= 4 && usage <= 29) {
        dom.code = std::string("Key") + static_cast<char>('A' + usage - 4);
    } else if (usage >= 30 && usage <= 39) {
        dom.code = std::string("Digit") + static_cast<char>(usage == 39 ? '0' : '1' + usage - 30);
        dom.keyCode = usage == 39 ? 48 : 49 + usage - 30;
    } else if (usage >= 58 && usage <= 69) {
        dom.code = dom.key = "F" + std::to_string(usage - 57);
        dom.keyCode = 112 + usage - 58;
    } else if (usage >= 104 && usage <= 115) {
        dom.code = dom.key = "F" + std::to_string(usage - 91);
        dom.keyCode = 124 + usage - 104;
    } else if (usage >= 89 && usage <= 99) {
        const KeypadKey& pad = kKeypad[usage - 89];
        const bool digits = (mods & kNumLock) != 0;
        dom.code = usage == 99 ? "NumpadDecimal" : std::string("Numpad") + pad.digit;
        dom.key = digits ? pad.digit : pad.navigation;
        dom.keyCode = digits ? pad.digitKeyCode : pad.navigationKeyCode;
        dom.location = Numpad;
        return dom;
    } else {
        for (const KeyRow& row : kKeys) {
            if (row.usage == usage) {
                dom.code = row.code;
                dom.keyCode = row.keyCode;
                dom.location = row.location;
                if (row.name) {
                    dom.key = row.name;
                    return dom;
                }
                break;
            }
        }
    }
    if (dom.key.empty()) {
        dom.key = typed.empty() ? "Unidentified" : typed;
    }
    // A letter's old code is its capital, whatever physical key the layout put it on.
    if (typed.size() == 1 && oskit::asciiIsAlpha(typed[0])) {
        dom.keyCode = oskit::asciiUpper(typed[0]);
    }
    return dom;
}

}  // namespace tavix
