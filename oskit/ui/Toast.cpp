#include "oskit/ui/Toast.h"

#include <algorithm>

#include "oskit/ui/Window.h"

namespace oskit::ui {

std::shared_ptr<Label> Toast::show(Window& window, const std::string& text, double seconds) {
    auto label = std::make_shared<Label>();
    label->setText(text);
    label->setFont(Font::system(14));
    label->setTextColor(Color::white());
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setLineBreakMode(LineBreak::WordWrap);
    label->setBackgroundColor(Color::black().withAlpha(0.75));
    label->setCornerRadius(8);
    label->setUserInteractionEnabled(false);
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
