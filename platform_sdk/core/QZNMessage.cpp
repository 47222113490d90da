#include "platform_sdk/core/QZNMessage.h"

#include <cmath>
#include <vector>

#include "oskit/text/TextLayout.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/QZNWindowManager.h"

using namespace oskit::ui;

namespace {

// The toast's own kind, so a new toast finds the one still showing.
class MessageBox final : public View {};

void removeBoxes(View& view) {
    for (const std::shared_ptr<View>& subview : std::vector<std::shared_ptr<View>>(view.subviews())) {
        if (dynamic_cast<MessageBox*>(subview.get())) {
            subview->removeFromSuperview();
        } else {
            removeBoxes(*subview);
        }
    }
}

// The window `view` is in, else the top of its tree: where two toasts would lie over each other.
View& treeOf(View& view) {
    View* top = &view;
    while (top->superview()) {
        top = top->superview();
    }
    return *top;
}

}  // namespace

void QZNMessage::showMessage(const std::optional<std::string>& text) {
    if (Window* window = QZNWindowManager::topWindow()) {
        showMessage(text, *window);
    }
}

double QZNMessage::getWidthWithText(const std::optional<std::string>& text, double height, double fontSize) {
    const std::string measured = text && !text->empty() ? *text : "无";
    oskit::text::TextLayout layout;
    layout.setFont(Font::system(fontSize > 0 ? fontSize : 13));
    layout.setText(measured);
    (void)height;  // one line: the height of the box does not change the width
    return layout.size().width;
}

std::shared_ptr<View> QZNMessage::showMessage(const std::optional<std::string>& text, View& superView) {
    if (!text) {
        return nullptr;
    }
    // A new toast takes the place of one still showing in the same window instead of piling over it.
    removeBoxes(treeOf(superView));
    auto box = std::make_shared<MessageBox>();
    box->setBackgroundColor(Color::black());
    box->setAlpha(1);
    box->setCornerRadius(5);
    box->setClipsToBounds(true);
    superView.addSubview(box);

    const Font font = Font::boldSystem(16);
    const double viewWidth = superView.bounds().size.width;
    const double viewHeight = superView.bounds().size.height;
    auto label = std::make_shared<Label>();
    double width = getWidthWithText(text, oskit::text::lineHeight(font), 16);
    int lines = 1;
    if (width > viewWidth - 40) {
        width = viewWidth - 40;
        lines = 0;
    }
    label->setFrame(Rect(10, 10, width, 0));
    label->setNumberOfLines(lines);
    label->setLineBreakMode(lines == 0 ? LineBreak::WordWrap : LineBreak::TruncateTail);
    label->setText(*text);
    label->setTextColor(Color::white());
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Color::clear());
    label->setFont(font);
    // sizeToFit: one line as long as the text, several lines wrapped at the width given.
    const Size fitted = label->sizeThatFits({lines == 0 ? width : 0, 0});
    label->setFrame(Rect(10, 10, fitted.width, fitted.height));
    box->addSubview(label);

    const Size l = label->frame().size;
    box->setFrame(Rect((viewWidth - l.width - 20) / 2, (viewHeight - l.height - 20) / 3 * 2, l.width + 20,
                       l.height + 20));
    AnimationOptions options;
    options.curve = oskit::ui::TimingFunction::easeInOut();
    options.allowUserInteraction = true;
    std::weak_ptr<View> weak = box;
    View::animate(
        kFadeDuration, kFadeDelay, options, [&] { box->setAlpha(0); },
        [weak](bool) {
            if (auto shown = weak.lock()) {
                shown->removeFromSuperview();
            }
        });
    return box;
}
