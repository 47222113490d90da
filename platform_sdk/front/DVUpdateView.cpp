/*
 * Builds the fixed-size forced-update card, registers a factory for it under its nib name, and
 * places its title, message and button. The constructor styles the three subviews once and wires
 * the button's touch-up to goToUrl. layoutSubviews only sets frames from the card's current width,
 * so a resized card keeps its margins. goToUrl reads the update URL from the shared DVSdkInitUtil
 * at tap time, not when the card is built.
 */
#include "platform_sdk/front/DVUpdateView.h"

#include "oskit/app/UrlOpener.h"
#include "oskit/foundation/Log.h"
#include "oskit/ui/InterfaceRegistry.h"
#include "platform_sdk/core/UIButtonFillColor.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/front/DVSdkInitUtil.h"

using namespace oskit::ui;

DVUpdateView::DVUpdateView()
    : View(Rect(0, 0, kWidth, kHeight)),
      m_titleL(std::make_shared<Label>()),
      m_messageL(std::make_shared<Label>()),
      m_updateBtn(std::make_shared<Button>()) {
    setBackgroundColor(Color::white());
    setCornerRadius(8);
    setClipsToBounds(true);
    m_titleL->setText(kTitle);
    m_titleL->setFont(Font::boldSystem(18));
    m_titleL->setTextColor(UIColorDVHex::colorWithHexString("#333333"));
    m_titleL->setTextAlignment(TextAlignment::Center);
    m_messageL->setText(kMessage);
    m_messageL->setFont(Font::system(14));
    m_messageL->setTextColor(UIColorDVHex::colorWithHexString("#666666"));
    m_messageL->setTextAlignment(TextAlignment::Center);
    m_messageL->setNumberOfLines(0);
    m_updateBtn->setTitle(kButtonTitle);
    m_updateBtn->setTitleColor(Color::white());
    m_updateBtn->setFont(Font::system(16));
    m_updateBtn->setCornerRadius(20);
    m_updateBtn->setClipsToBounds(true);
    UIButtonFillColor::setBackgroundColor(*m_updateBtn, UIColorDVHex::colorWithHexString("#6137E7"), Normal);
    // goToUrl runs on each touch-up inside the button.
    m_updateBtn->addTarget(this, &DVUpdateView::goToUrl, TouchUpInside);
    addSubview(m_titleL);
    addSubview(m_messageL);
    addSubview(m_updateBtn);
}

void DVUpdateView::registerInterface() {
    InterfaceRegistry& registry = InterfaceRegistry::shared();
    // A second registration is skipped, so repeated calls keep the first factory.
    if (!registry.hasView(kNibName)) {
        registry.registerView(kNibName, [] { return std::make_shared<DVUpdateView>(); });
    }
}

void DVUpdateView::goToUrl(Control&) {
    const std::optional<std::string>& url = DVSdkInitUtil::sharedInstance().updateUrl();
    // With no update URL known, the tap opens nothing.
    if (url) {
        oskit::UrlOpener::shared().openURL(*url);
    }
}

void DVUpdateView::layoutSubviews() {
    const double width = bounds().size.width;
    m_titleL->setFrame(Rect(0, 22, width, 24));
    // Margins are fixed and widths follow the card: at the 290-point width the message is 290 - 48
    // = 242 wide and the button 290 - 80 = 210.
    m_messageL->setFrame(Rect(24, 60, width - 48, 60));
    m_updateBtn->setFrame(Rect(40, 138, width - 80, 40));
}
