#include "oskit/ui/Toast.h"

#include <algorithm>
#include <vector>

#include "oskit/ui/Window.h"

namespace oskit::ui {

namespace {
// The toast's own kind, so a new toast finds the one showing in its window.
class ToastLabel final : public Label {};
}  // namespace

std::shared_ptr<Label> Toast::show(Window& window, const std::string& text, double seconds) {
    // A new toast takes the place of the one showing instead of piling over it.
    for (const ViewPtr& view : std::vector<ViewPtr>(window.subviews())) {
        if (dynamic_cast<ToastLabel*>(view.get())) {
            view->removeFromSuperview();
        }
    }
    auto label = std::make_shared<ToastLabel>();
    label->setText(text);
    label->setFont(Font::system(14));
    label->setTextColor(Color::white());
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setLineBreakMode(LineBreak::WordWrap);
    label->setBackgroundColor(Color::black().withAlpha(0.75));
    label->setCornerRadius(8);
    const Rect screen = window.bounds();
    const double maxWidth = std::max(40.0, screen.size.width - 80);
    const Size text_ = label->sizeThatFits({maxWidth - 24, 0});
    const Size box{std::min(maxWidth, text_.width + 24), text_.height + 16};
    label->setFrame(Rect(0, 0, box.width, box.height));
    label->setCenter({screen.midX(), screen.size.height * 0.8});
    window.addSubview(label);
    std::weak_ptr<Label> weak = label;
    window.runLoop().postDelayed(seconds, [weak] {
        if (auto shown = weak.lock()) {
            shown->removeFromSuperview();
        }
    });
    return label;
}

}  // namespace oskit::ui
