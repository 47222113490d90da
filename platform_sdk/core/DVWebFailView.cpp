/*
 * Builds the overlay a web page shows when loading fails: a message, a hint and an optional retry
 * button, laid out near the centre. showOver stores the retry action, picks the hint and adds the
 * view over the page. hide removes it. The button runs whatever retry was stored last.
 */
#include "platform_sdk/core/DVWebFailView.h"

#include "platform_sdk/core/DVSettings.h"
#include "platform_sdk/core/UIButtonFillColor.h"
#include "platform_sdk/core/UIColorDVHex.h"

using namespace oskit::ui;
using oskit::text::Font;

DVWebFailView::DVWebFailView()
    : m_messageL(std::make_shared<Label>()),
      m_hintL(std::make_shared<Label>()),
      m_retryBtn(std::make_shared<Button>()) {
    setBackgroundColor(Color::white());
    m_messageL->setText(kFailedText);
    m_messageL->setFont(Font::boldSystem(17));
    m_messageL->setTextColor(UIColorDVHex::colorWithHexString("#333333"));
    m_messageL->setTextAlignment(TextAlignment::Center);
    m_hintL->setFont(Font::system(14));
    m_hintL->setTextColor(UIColorDVHex::colorWithHexString("#666666"));
    m_hintL->setTextAlignment(TextAlignment::Center);
    m_hintL->setNumberOfLines(0);
    m_retryBtn->setTitle(kRetryText);
    m_retryBtn->setTitleColor(Color::white());
    m_retryBtn->setFont(Font::system(15));
    UIButtonFillColor::setBackgroundColor(*m_retryBtn, UIColorDVHex::colorWithHexString("#6137E7"), Normal);
    m_retryBtn->setCornerRadius(20);
    m_retryBtn->setClipsToBounds(true);
    m_retryBtn->addAction(
        [this](Control&) {
            // The retry may take the message away, and the page may hold the last reference.
            auto keep = shared_from_this();
            // Copies the action before calling it, so a retry that calls showOver again and
            // replaces m_retry does not destroy the function while it runs.
            if (auto retry = m_retry) {
                retry();
            }
        },
        TouchUpInside);
    addSubview(m_messageL);
    addSubview(m_hintL);
    addSubview(m_retryBtn);
}

WebRequest DVWebFailView::request(const std::string& url) {
    // No extra headers; the time-out comes from the current settings.
    return WebRequest{url, {}, DVSettings::current().webPageTimeout};
}

void DVWebFailView::showOver(WebView& page, std::function<void()> retry) {
    m_retry = std::move(retry);
    // With no retry, the hint says the page cannot open in the app and the button is hidden.
    m_hintL->setText(m_retry ? kHintText : kRefusedHintText);
    m_retryBtn->setHidden(!m_retry);
    // A subview of the page covers it at every size.
    setFrame(page.bounds());
    page.addSubview(shared_from_this());
    setNeedsLayout();
}

void DVWebFailView::hide() {
    // Only removes when attached, so calling it before any showOver, or twice, does nothing.
    if (superview()) {
        removeFromSuperview();
    }
}

void DVWebFailView::layoutSubviews() {
    const Size size = bounds().size;
    const double width = std::max(0.0, size.width - 40);
    // The block starts 80 points above the centre but never closer than 20 to the top. For
    // example, height 600 gives top 220, and height 150 gives 20.
    const double top = std::max(20.0, size.height / 2 - 80);
    m_messageL->setFrame(Rect(20, top, width, 26));
    m_hintL->setFrame(Rect(20, top + 34, width, 40));
    // The button is 140 wide and centred. The message is 26 tall; the hint sits 8 below it and the
    // button 12 below the hint.
    m_retryBtn->setFrame(Rect((size.width - 140) / 2, top + 86, 140, 40));
}
