// Keys of the window reach a web game as keyboard events: the window reports a key (its USB HID
// usage, the layout's character, the modifiers) through the real window host, the GL view maps it
// to key/code/keyCode/location and the adapter dispatches keydown, keypress and keyup. While an
// edit box has the keyboard, its keys stay out of the game.
#include <gtest/gtest.h>

#include <string>

#include "tests/runtime/host/TextInputTestSupport.h"

namespace tavix {
namespace {

const char* kKeyGame = R"js(
var field = document.createElement("input");
field.value = "abc";
document.body.appendChild(field);
["keydown", "keypress", "keyup"].forEach(function (type) {
    window.addEventListener(type, function (e) {
        var mods = (e.altKey ? "a" : "") + (e.ctrlKey ? "c" : "") + (e.metaKey ? "m" : "") + (e.shiftKey ? "s" : "");
        log.push([e.type, e.key, e.code, e.keyCode, e.location, mods || "-", e.repeat ? "repeat" : ""].join(" ").trim());
    });
});
)js";

constexpr std::int32_t kNamed = 1 << 30;  // key codes of keys without a character
constexpr std::uint16_t kShiftLeft = 0x0001, kCtrlLeft = 0x0040, kNumLock = 0x1000, kCapsLock = 0x2000;

void pressKey(hosttest::TextInputHost& host, bool pressed, std::int32_t keyCode, std::int32_t usage,
              std::uint16_t modifiers = 0, bool repeat = false) {
    oskit::KeyEvent event;
    event.pressed = pressed;
    event.repeat = repeat;
    event.keyCode = keyCode;
    event.scanCode = usage;
    event.modifiers = modifiers;
    // As the window system reports it: the view layer's keyboard first, then the game's view.
    host.host->app->injectKey(event);
}

TEST(AdapterKeys, WindowKeysBecomeKeyboardEvents) {
    hosttest::TextInputHost host(kKeyGame);
    const struct {
        const char* what;
        bool pressed;
        std::int32_t keyCode;
        std::int32_t usage;
        std::uint16_t modifiers;
        bool repeat;
        const char* events;
    } cases[] = {
        {"a", true, 'a', 4, 0, false, "keydown a KeyA 65 0 - | keypress a KeyA 97 0 -"},
        {"a released", false, 'a', 4, 0, false, "keyup a KeyA 65 0 -"},
        {"shift a", true, 'a', 4, kShiftLeft, false, "keydown A KeyA 65 0 s | keypress A KeyA 65 0 s"},
        {"caps lock a", true, 'a', 4, kCapsLock, false, "keydown A KeyA 65 0 - | keypress A KeyA 65 0 -"},
        {"held a repeats", true, 'a', 4, 0, true, "keydown a KeyA 65 0 - repeat | keypress a KeyA 97 0 - repeat"},
        {"shift 1", true, '1', 30, kShiftLeft, false, "keydown ! Digit1 49 0 s | keypress ! Digit1 33 0 s"},
        {"a on a French layout's Q key", true, 'a', 20, 0, false, "keydown a KeyQ 65 0 - | keypress a KeyQ 97 0 -"},
        {"ctrl c gives no keypress", true, 'c', 6, kCtrlLeft, false, "keydown c KeyC 67 0 c"},
        {"space", true, ' ', 44, 0, false, "keydown   Space 32 0 - | keypress   Space 32 0 -"},
        {"enter", true, '\r', 40, 0, false, "keydown Enter Enter 13 0 - | keypress Enter Enter 13 0 -"},
        {"escape", true, 27, 41, 0, false, "keydown Escape Escape 27 0 -"},
        {"left arrow", true, kNamed | 80, 80, 0, false, "keydown ArrowLeft ArrowLeft 37 0 -"},
        {"right shift", true, kNamed | 229, 229, kShiftLeft << 1, false, "keydown Shift ShiftRight 16 2 s"},
        {"left control", false, kNamed | 224, 224, 0, false, "keyup Control ControlLeft 17 1 -"},
        {"F5", true, kNamed | 62, 62, 0, false, "keydown F5 F5 116 0 -"},
        {"keypad 4, Num Lock on", true, kNamed | 92, 92, kNumLock, false,
         "keydown 4 Numpad4 100 3 - | keypress 4 Numpad4 52 3 -"},
        {"keypad 4, Num Lock off", true, kNamed | 92, 92, 0, false, "keydown ArrowLeft Numpad4 37 3 -"},
        {"a character outside ASCII", true, 0xe9, 31, 0, false,
         "keydown \xc3\xa9 Digit2 50 0 - | keypress \xc3\xa9 Digit2 233 0 -"},
    };
    host.takeLog();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pressKey(host, c.pressed, c.keyCode, c.usage, c.modifiers, c.repeat);
        EXPECT_EQ(host.takeLog(), c.events);
    }
}

TEST(AdapterKeys, KeysGoToTheEditBoxWhileItHasTheKeyboard) {
    hosttest::TextInputHost host(kKeyGame);
    host.run("field.focus()");
    host.takeLog();
    pressKey(host, true, '\b', 42);
    pressKey(host, false, '\b', 42);
    EXPECT_EQ(host.takeLog(), "") << "the game saw keys the edit box took";
    host.keyboard().type("d");
    host.run("field.blur()");
    EXPECT_EQ(host.run("field.value"), "abd");
    host.takeLog();
    pressKey(host, true, kNamed | 82, 82);
    EXPECT_EQ(host.takeLog(), "keydown ArrowUp ArrowUp 38 0 -");
}

}  // namespace
}  // namespace tavix
