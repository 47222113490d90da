/*
 * Shows the chosen one-line or multi-line edit over a script element's box and keeps it clear of
 * the keyboard. enterEditing ends any current edit, parses the request and converts script
 * coordinates to view points per axis. It then configures and starts the edit, inserts it into the
 * root view, watches keyboard frame changes and gives it the keys. Each keyboard change asks the
 * player to shift the game so the edit's bottom stays above a docked keyboard. exitEditing undoes
 * these steps and reports the end through the text input, unless forgetTextInput cleared it.
 */
#include "runtime/host/TavixInputBoxIOS.h"

#include "oskit/ui/View.h"
#include "oskit/ui/Window.h"
#include "runtime/host/TavixMultiLineEdit.h"
#include "runtime/host/TavixNativePlayer_ios.h"
#include "runtime/host/TavixSingleLineEdit.h"
#include "runtime/host/TextInput.h"
#include "runtime/host/TextInputConfig.h"
#include "runtime/render/gl/ScreenMetrics.h"

namespace tavix {

namespace {

// Edits go above whatever else lies over the game (the FPS board) but below later additions.
constexpr std::size_t kEditSubviewIndex = 5;
// Room left between the bottom of an edit and the keyboard's top.
constexpr double kKeyboardGap = 5;

// Script coordinates to view points, for one axis.
float scriptScale(int physical, int inner, float contentScale) {
    // An empty inner size or scale would divide by zero, so such cases map script units one to
    // one.
    if (inner <= 0 || contentScale <= 0) {
        return 1;
    }
    // For example, physical 1500, inner 750 and content scale 2 give 1500 / 750 / 2 = 1, so one
    // script unit is one point.
    return static_cast<float>(physical) / static_cast<float>(inner) / contentScale;
}

}  // namespace

KeyboardPlacement KeyboardPlacement::of(const oskit::ui::Rect& keyboard, const oskit::ui::Size& screen) {
    KeyboardPlacement placement;
    // A keyboard moved to the screen's bottom edge (origin.y equal to the screen height) or shrunk
    // below one point counts as off screen.
    placement.onScreen =
        keyboard.size.width >= 1 && keyboard.size.height >= 1 && keyboard.origin.y < screen.height;
    // The edges are compared exactly: on a 390-point screen, a keyboard at x 0 and 390 wide whose
    // bottom reaches the screen's is docked.
    placement.docked =
        keyboard.origin.x == 0 && keyboard.maxX() == screen.width && keyboard.maxY() >= screen.height;
    return placement;
}

TavixInputBoxIOS::TavixInputBoxIOS(std::shared_ptr<oskit::ui::View> rootView, TextInput* textInput,
                                   TavixNativePlayer_ios* player)
    : m_rootView(std::move(rootView)),
      m_singleLineEdit(std::make_shared<TavixSingleLineEdit>(textInput)),
      m_multiLineEdit(std::make_shared<TavixMultiLineEdit>(textInput)),
      m_textInput(textInput),
      m_player(player) {}

TavixInputBoxIOS::~TavixInputBoxIOS() {
    // Cleared first, so the exitEditing below sends no notify to a text input that may be gone.
    forgetTextInput();
    exitEditing();
}

void TavixInputBoxIOS::forgetTextInput() {
    m_textInput = nullptr;
    m_singleLineEdit->forgetTextInput();
    m_multiLineEdit->forgetTextInput();
}

void TavixInputBoxIOS::enterEditing(const std::string& json, int inputId, bool multiLine) {
    // Any edit still shown reports its own id before m_inputId is replaced.
    exitEditing();
    m_inputId = inputId;
    TavixEditBox* edit =
        multiLine ? static_cast<TavixEditBox*>(m_multiLineEdit.get()) : m_singleLineEdit.get();
    m_editing = edit;
    const EditBoxRequest request = EditBoxRequest::parse(json);
    const float contentScale = m_player ? m_player->getContentScaleFactor() : 1.0f;
    const float sx =
        scriptScale(ScreenMetrics::getPhysicalWidth(), ScreenMetrics::getWindowInnerWidth(), contentScale);
    const float sy =
        scriptScale(ScreenMetrics::getPhysicalHeight(), ScreenMetrics::getWindowInnerHeight(), contentScale);
    // Only the vertical scale is kept, because updateBound receives only a top and a height.
    m_scaleY = sy;

    oskit::ui::TextEditingView& view = edit->editView();
    edit->setInputType(request.inputType);
    view.setTextAlignment(textAlignFromString(request.textAlign));
    view.setText(request.text);
    // The font size follows the horizontal scale, like x and width.
    edit->startEdit(EditStart{request.x * sx, request.y * sy, request.w * sx, request.h * sy,
                              request.fontSize * sx,
                              oskit::ui::Color::hex(static_cast<std::uint32_t>(request.fontColor)),
                              request.maxLength, request.returnType});
    m_rootView->insertSubview(view.shared_from_this(), kEditSubviewIndex);
    // Observed before the edit takes the keys: the keyboard tells where it goes as it comes up.
    if (oskit::ui::Window* window = view.window()) {
        m_keyboard.start(
            *window, {oskit::ui::KeyboardNotification::WillChangeFrame},
            [this](const oskit::ui::KeyboardFrameChange& change) { keyboardWillChangeFrame(change); });
    }
    view.becomeFirstResponder();
}

void TavixInputBoxIOS::exitEditing() {
    if (!m_editing) {
        return;
    }
    oskit::ui::TextEditingView& view = m_editing->editView();
    view.resignFirstResponder();
    view.removeFromSuperview();
    m_editing = nullptr;
    m_keyboard.stop();
    if (m_textInput) {
        // Sent after the view has left the hierarchy and the keyboard is no longer observed.
        m_textInput->notifyNumber(2, m_inputId);
    }
}

void TavixInputBoxIOS::setText(const std::string& text, int color) {
    if (!m_editing) {
        return;
    }
    m_editing->updateTextColor(oskit::ui::Color::hex(static_cast<std::uint32_t>(color)));
    m_editing->editView().setText(text);
    m_editing->updateConfig();
}

void TavixInputBoxIOS::updateBound(const std::string& json) {
    if (!m_editing) {
        return;
    }
    const EditBoxBound bound = EditBoxBound::parse(json);
    m_editing->updateBound(bound.y * m_scaleY, bound.height * m_scaleY);
}

void TavixInputBoxIOS::keyboardWillChangeFrame(const oskit::ui::KeyboardFrameChange& change) {
    oskit::ui::Window* window = m_keyboard.window();
    if (!window || !m_player) {
        return;
    }
    const oskit::ui::Size screen = window->bounds().size;
    const KeyboardPlacement placement = KeyboardPlacement::of(change.end, screen);
    // A keyboard that is not docked leaves the whole screen height free.
    const double keyTop = placement.docked ? change.end.origin.y : screen.height;
    // The edit's bottom in its superview, which moves with the game: the game moves up by as much
    // as the keyboard would cover of it.
    const double bottom = m_editing ? m_editing->editView().frame().maxY() + kKeyboardGap : 0;
    const bool visible = m_editing && placement.onScreen && placement.docked;
    // For example, a keyboard top of 520.5 truncates to 520, and an edit bottom of 600 plus the
    // 5-point gap gives 520 − 605 = −85. With no edit, or a keyboard that is undocked or off
    // screen, visible is false.
    m_player->offsetForKeyBoard(visible, static_cast<float>(static_cast<int>(keyTop) - bottom));
}

}  // namespace tavix
