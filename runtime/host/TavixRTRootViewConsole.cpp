// The root view's script console button: it shows and hides the host's console view over the game
// and can be dragged out of the way.
#include "oskit/ui/Button.h"
#include "oskit/ui/GestureRecognizer.h"
#include "runtime/host/TavixRTRootView.h"

namespace tavix {

namespace {

// The button starts as a square of this side, then is resized to its title plus the padding: a
// 80x18 title gives 140x33.
constexpr double kButtonStartSide = 100;
constexpr double kTitlePaddingWidth = 60;
constexpr double kTitlePaddingHeight = 15;
constexpr double kCornerMarginRight = 25;
constexpr double kCornerMarginBottom = 15;

}  // namespace

void TavixRTRootView::jsConsoleCreateButton(std::shared_ptr<oskit::ui::View> consoleView) {
    // A second call keeps the first button and console view; a null console view does nothing.
    if (m_jsConsoleButton || !consoleView) {
        return;
    }
    auto button =
        std::make_shared<oskit::ui::Button>(oskit::ui::Rect(0, 0, kButtonStartSide, kButtonStartSide));
    button->setBackgroundColor(oskit::ui::Color{0, 106 / 255.0, 178 / 255.0, 1});
    button->setBorder(1, oskit::ui::Color::black());
    button->setTitle("JSConsole");
    button->setTitleColor(oskit::ui::Color::white());
    button->setFont(oskit::text::Font::system(15));
    // A tap toggles the console and a pan drags the button; both handlers capture this.
    button->addTarget(this, &TavixRTRootView::onJsConsoleButton, oskit::ui::TouchUpInside);
    button->addGestureRecognizer(std::make_shared<oskit::ui::PanGestureRecognizer>(
        [this](oskit::ui::GestureRecognizer& pan) { jsConsoleAction(pan); }));
    button->setCornerRadius(15);
    const oskit::ui::Size title = button->sizeThatFits({});
    button->setFrame({0, 0, title.width + kTitlePaddingWidth, title.height + kTitlePaddingHeight});
    m_jsConsoleButton = button;

    // The console view is added before the button, so the button stays above it and can hide it
    // again.
    m_jsConsoleView = std::move(consoleView);
    m_jsConsoleView->setHidden(true);
    view()->addSubview(m_jsConsoleView);
    placeConsoleView();
    m_view->addSubview(m_jsConsoleButton);
    jsConsoleMoveButtonToCorner();
    // Shown over the game even when no controller shows the root view.
    containerView();
}

void TavixRTRootView::jsConsoleMoveButtonToCorner() {
    oskit::ui::View* parent = m_jsConsoleButton ? m_jsConsoleButton->superview() : nullptr;
    if (!parent) {
        return;
    }
    oskit::ui::Rect frame = m_jsConsoleButton->frame();
    // Example: a 375x812 parent and a 140x33 button give an origin of (210, 764).
    frame.origin = {parent->bounds().size.width - frame.size.width - kCornerMarginRight,
                    parent->bounds().size.height - frame.size.height - kCornerMarginBottom};
    m_jsConsoleButton->setFrame(frame);
}

void TavixRTRootView::jsConsoleAction(oskit::ui::GestureRecognizer& recognizer) {
    auto* pan = dynamic_cast<oskit::ui::PanGestureRecognizer*>(&recognizer);
    oskit::ui::View* button = pan ? pan->view() : nullptr;
    if (!button || !button->superview()) {
        return;
    }
    // Translation since the last callback; resetting it to zero afterwards makes each callback add
    // only the new movement instead of the total.
    const oskit::ui::Point moved = pan->translationIn(button->superview());
    const oskit::ui::Point center = button->center();
    button->setCenter({center.x + moved.x, center.y + moved.y});
    pan->setTranslation({0, 0}, button->superview());
}

void TavixRTRootView::onJsConsoleButton(oskit::ui::Control&) {
    if (m_jsConsoleView) {
        m_jsConsoleView->setHidden(!m_jsConsoleView->isHidden());
    }
}

void TavixRTRootView::placeConsoleView() {
    if (m_jsConsoleView && m_view) {
        // Covers the whole root view; layouts call this so it follows resizes.
        m_jsConsoleView->setFrame(m_view->bounds());
    }
}

}  // namespace tavix
