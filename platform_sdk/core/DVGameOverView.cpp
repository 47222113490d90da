/*
 * Builds the full-screen anti-addiction cover: a dim layer with a white 300-point box centred on
 * it, holding a title, a red multi-line message and one quit button. The button reads a
 * process-wide hook set through setQuit. With no hook, it asks the current application to quit,
 * and with no application either, a tap does nothing.
 */
#include "platform_sdk/core/DVGameOverView.h"

#include "oskit/app/Application.h"
#include "oskit/ui/Label.h"
#include "platform_sdk/core/UIButtonFillColor.h"
#include "platform_sdk/core/UIColorDVHex.h"

using namespace oskit::ui;

namespace {

// A function-local static gives one hook for the whole process, created on first use and shared by
// every cover.
std::function<void()>& quitHook() {
    static std::function<void()> hook;
    return hook;
}

}  // namespace

void DVGameOverView::setQuit(std::function<void()> quit) {
    quitHook() = std::move(quit);
}

DVGameOverView::DVGameOverView(Rect frame) : View(frame), m_quitBtn(std::make_shared<Button>(Rect(25, 226, 250, 44))) {
    setBackgroundColor(Color{0, 0, 0, 0.2});

    constexpr double kBox = 300;
    auto box = std::make_shared<View>(Rect(0, 0, kBox, kBox));
    // The centre is worked out once, from the bounds at construction. For example, a 400 by 800
    // frame puts the box centre at (200, 400).
    box->setCenter(Point{bounds().size.width / 2, bounds().size.height / 2});
    box->setBackgroundColor(Color::white());
    box->setCornerRadius(8);
    box->setClipsToBounds(true);
    addSubview(box);

    auto title = std::make_shared<Label>();
    title->setText(kTitle);
    title->setFont(Font::system(18));
    title->setTextColor(Color::black());
    title->sizeToFit();
    // sizeToFit runs first so the height is known, which puts the title's top edge 15 points below
    // the box's top.
    title->setCenter(Point{kBox / 2, 15 + title->bounds().size.height / 2});
    box->addSubview(title);

    auto message = std::make_shared<Label>(Rect(25, 100, 250, 100));
    message->setNumberOfLines(0);
    message->setTextAlignment(TextAlignment::Center);
    message->setText(kMessage);
    message->setFont(Font::system(16));
    message->setTextColor(Color{1, 0, 0, 1});
    box->addSubview(message);

    m_quitBtn->setTitle(kQuitTitle);
    m_quitBtn->setTitleColor(Color::white());
    m_quitBtn->setFont(Font::boldSystem(16));
    UIButtonFillColor::setBackgroundColor(*m_quitBtn, UIColorDVHex::colorWithHexString("#6137E7"), Normal);
    m_quitBtn->setCornerRadius(22);
    m_quitBtn->setClipsToBounds(true);
    m_quitBtn->addAction(
        [](Control&) {
            // The hook is read at tap time, not at construction, so a setQuit made after the cover
            // exists still takes effect.
            if (quitHook()) {
                quitHook()();
            } else if (oskit::Application* application = oskit::Application::current()) {
                application->requestQuit();
            }
        },
        TouchUpInside);
    box->addSubview(m_quitBtn);
}
