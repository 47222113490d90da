/*
 * Builds a modal alert: a title, a message, optional text fields and one button per action, in a
 * rounded box centred on a dimmed backdrop the size of the window. Actions and fields are
 * collected before the view loads; loadView then lays them out top to bottom and sizes the box to
 * fit. A button press dismisses the alert and then calls the chosen action's handler. The buttons
 * are rebuilt on each load and kept in action order for buttonForAction.
 */
#include "oskit/ui/AlertController.h"

#include <algorithm>

#include "oskit/ui/Button.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TextField.h"
#include "oskit/ui/Window.h"

namespace oskit::ui {

namespace {

constexpr double kBoxWidth = 270;
constexpr double kButtonHeight = 44;
constexpr double kPadding = 16;
constexpr double kFieldHeight = 28;

// The dimmed screen; keeps the box in the middle when the window changes size.
class AlertBackdrop final : public View {
public:
    using View::View;
    // Set by loadView to the box it must keep centred; while null, layout moves nothing.
    View* box = nullptr;

protected:
    void layoutSubviews() override {
        if (box) {
            box->setCenter({bounds().midX(), bounds().midY()});
        }
    }
};

}  // namespace

AlertController::AlertController(std::string title, std::string message) : m_message(std::move(message)) {
    setTitle(std::move(title));
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
}

void AlertController::addAction(AlertAction action) {
    m_actions.push_back(std::move(action));
}

void AlertController::addTextFieldWithConfigurationHandler(const std::function<void(TextField&)>& configure) {
    // The field is made here rather than in loadView, so the configure callback and textFields()
    // see the same object the alert later shows.
    auto field = std::make_shared<TextField>();
    field->setBorderStyle(TextBorderStyle::Line);
    field->setBackgroundColor(Color::white());
    field->setFont(Font::system(13));
    if (configure) {
        configure(*field);
    }
    m_textFields.push_back(std::move(field));
}

Button* AlertController::buttonForAction(std::size_t index) const {
    // Null for an index past the buttons, including before loadView has made any.
    return index < m_buttons.size() ? m_buttons[index] : nullptr;
}

void AlertController::loadView() {
    Window* w = window();
    // Before the controller has a window, the layout falls back to a 320×480 screen.
    const Rect screen = w ? w->bounds() : Rect(0, 0, 320, 480);
    // Narrow windows get a narrower box with a margin around it.
    const double boxWidth = std::min(kBoxWidth, std::max(120.0, screen.size.width - 40));
    auto backdrop = std::make_shared<AlertBackdrop>(screen);
    backdrop->setBackgroundColor(Color::black().withAlpha(0.4));

    auto box = std::make_shared<View>(Rect(0, 0, boxWidth, 0));
    box->setBackgroundColor(Color::gray(0.97));
    box->setCornerRadius(13);
    box->setClipsToBounds(true);

    // y is the next free row in the box, starting 20 below its top.
    double y = kPadding + 4;
    auto addLabel = [&](const std::string& text, const Font& font) {
        // Empty text adds neither a label nor its spacing.
        if (text.empty()) {
            return;
        }
        auto label = std::make_shared<Label>();
        label->setText(text);
        label->setFont(font);
        label->setNumberOfLines(0);
        label->setLineBreakMode(LineBreak::WordWrap);
        label->setTextAlignment(TextAlignment::Center);
        // Measured at the box's inner width, so the label's height follows the wrapped text.
        const Size fitted = label->sizeThatFits({boxWidth - 2 * kPadding, 0});
        label->setFrame(Rect(kPadding, y, boxWidth - 2 * kPadding, fitted.height));
        y += fitted.height + 4;
        box->addSubview(label);
    };
    addLabel(title(), Font::boldSystem(17));
    addLabel(m_message, Font::system(13));
    for (const std::shared_ptr<TextField>& field : m_textFields) {
        y += 4;
        field->setFrame(Rect(kPadding, y, boxWidth - 2 * kPadding, kFieldHeight));
        box->addSubview(field);
        y += kFieldHeight;
    }
    // After a label's trailing 4 this makes kPadding of space above the buttons.
    y += kPadding - 4;

    m_buttons.clear();
    // Exactly two actions share one row at half the width each; any other count stacks full-width
    // rows.
    const bool sideBySide = m_actions.size() == 2;
    auto separator = [&](Rect r) {
        auto line = std::make_shared<View>(r);
        line->setBackgroundColor(Color::gray(0.8));
        box->addSubview(line);
    };
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        const AlertAction& action = m_actions[i];
        Rect frame = sideBySide ? Rect(i * boxWidth / 2, y, boxWidth / 2, kButtonHeight)
                                : Rect(0, y + i * kButtonHeight, boxWidth, kButtonHeight);
        // A hairline runs along the top of each button; the second of a side-by-side pair also
        // gets a vertical one on its left edge.
        separator(Rect(frame.origin.x, frame.origin.y, frame.size.width, 0.5));
        if (sideBySide && i == 1) {
            separator(Rect(frame.origin.x, frame.origin.y, 0.5, kButtonHeight));
        }
        auto button = std::make_shared<Button>(frame);
        button->setTitle(action.title);
        button->setFont(action.style == AlertActionStyle::Cancel ? Font::boldSystem(17) : Font::system(17));
        button->setTitleColor(action.style == AlertActionStyle::Destructive ? Color::hex(0xFF3B30)
                                                                            : Color::systemBlue());
        // The button captures the action's index, not the action, so press reads m_actions again
        // when tapped.
        button->addAction([this, i](Control&) { press(i); }, TouchUpInside);
        // Kept in action order, so buttonForAction(i) matches m_actions[i].
        m_buttons.push_back(button.get());
        box->addSubview(button);
    }
    // Example: three stacked actions add 132, two side by side add only 44, and no actions add
    // nothing.
    const double buttonsHeight =
        m_actions.empty()
            ? 0
            : (sideBySide ? kButtonHeight : kButtonHeight * static_cast<double>(m_actions.size()));
    // The box's height is known only now, so it is sized and centred after its contents are
    // placed.
    box->setFrame(Rect(0, 0, boxWidth, y + buttonsHeight));
    box->setCenter({screen.midX(), screen.midY()});
    // Handing the box to the backdrop lets it recentre the box on later layouts, such as a window
    // resize.
    backdrop->box = box.get();
    backdrop->addSubview(box);
    setView(backdrop);
}

void AlertController::press(std::size_t index) {
    // An out-of-range index does nothing.
    if (index >= m_actions.size()) {
        return;
    }
    // The handler runs after the alert is gone, with the controller kept until then.
    auto self = std::static_pointer_cast<AlertController>(shared_from_this());
    // shared_from_this requires the controller to be held by a shared_ptr by the time a button is
    // pressed; the index was range-checked above.
    dismiss(true, [self, index] {
        const AlertAction& action = self->m_actions[index];
        // An action without a handler only dismisses the alert.
        if (action.handler) {
            action.handler(action);
        }
    });
}

}  // namespace oskit::ui
