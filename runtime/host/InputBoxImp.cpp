#include "runtime/host/InputBoxImp.h"

#include "oskit/ui/Window.h"
#include "runtime/core/Log.h"
#include "runtime/host/TavixInputBoxIOS.h"
#include "runtime/host/TavixNativePlayer_ios.h"
#include "runtime/host/TavixRTRootView.h"
#include "runtime/host/TavixWXKeyboard.h"
#include "runtime/host/TextInputConfig.h"

namespace tavix {

namespace {

constexpr int kBarMaxLines = 5;
constexpr double kBarFontSize = 18;
constexpr double kBarEdge = 10;
// The bar lies just above the game's views in the window, below anything presented over them.
constexpr std::size_t kBarSubviewIndex = 1;

}  // namespace

InputBoxImp::InputBoxImp(NativeContext* context, TavixNativePlayer_ios* player)
    : TextInput(context), m_player(player) {}

InputBoxImp::~InputBoxImp() {
    // No callbacks: the script side may be gone already.
    if (m_inputBox) {
        m_inputBox->forgetTextInput();
        m_inputBox->exitEditing();
    }
    if (m_keyboard) {
        m_keyboard->forgetTextInput();
        m_keyboard->removeFromScreen();
    }
}

void InputBoxImp::create() {
    if (m_inputBox) {
        logMessage(LogWarning, "repeated creation of InputBoxImp");
        return;
    }
    if (!m_player || !m_player->rootView()) {
        return;
    }
    m_inputBox = std::make_unique<TavixInputBoxIOS>(m_player->rootView()->containerView(), this, m_player);
    m_keyboard = std::make_shared<TavixWXKeyboard>();
    m_keyboard->setBackgroundColor(oskit::ui::Color::white());
    m_keyboard->setMaxLine(kBarMaxLines);
    m_keyboard->setFont(oskit::text::Font::system(kBarFontSize));
    m_keyboard->setTopOrBottomEdge(kBarEdge);
    m_keyboard->beginUpdateUI(this);
}

void InputBoxImp::insertKeyboard() {
    // The bar's frames are window coordinates: it goes into the window that holds the game's views.
    oskit::ui::Window* window = m_player->rootView()->containerView()->window();
    if (window && m_keyboard->superview() != window) {
        window->insertSubview(m_keyboard, kBarSubviewIndex);
    }
}

void InputBoxImp::show(int type, int inputId, const std::string& text) {
    if (mode() != None && mode() != KeyboardBar && m_inputBox) {
        m_inputBox->exitEditing();
    }
    setMode(type);
    if (!m_inputBox) {
        return;
    }
    if (type != KeyboardBar) {
        m_inputBox->enterEditing(text, inputId, type == MultiLine);
        return;
    }
    const std::optional<TextInputConfig> config = TextInputConfig::parse(text);
    if (!config) {
        m_keyboard->removeFromScreen();
        return;
    }
    // In the window before it takes the keys (a view outside a window cannot).
    insertKeyboard();
    m_keyboard->show(*config);
}

void InputBoxImp::hide() {
    if (mode() == None || !m_inputBox) {
        return;
    }
    if (mode() == KeyboardBar) {
        m_keyboard->removeFromScreen();
    } else {
        m_inputBox->exitEditing();
    }
}

void InputBoxImp::setBound(const std::string& json) {
    if (mode() != KeyboardBar && m_inputBox) {
        m_inputBox->updateBound(json);
    }
}

void InputBoxImp::setText(const std::string& text, int color) {
    if (!m_inputBox) {
        return;
    }
    if (mode() == KeyboardBar) {
        m_keyboard->setText(text);
    } else {
        m_inputBox->setText(text, color);
    }
}

}  // namespace tavix
