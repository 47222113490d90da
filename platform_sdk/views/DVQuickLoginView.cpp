#include "platform_sdk/views/DVQuickLoginView.h"

#include "oskit/app/UrlOpener.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/foundation/PercentEscape.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/QZNMessage.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/core/UIImageDVColor.h"
#include "platform_sdk/views/DVQuickLogin.h"
#include "platform_sdk/views/DVViewStyle.h"

using namespace oskit::ui;

DVQuickLoginView::DVQuickLoginView()
    : View(Rect(0, 0, 300, 270)),
      m_titleL(DVViewStyle::titleLabel("盒子快捷登录")),
      m_tipL(DVViewStyle::tipLabel("已安装平台盒子的玩家，可用盒子里的账号一键登录；未安装时将打开盒子的下载页面。")),
      m_button(DVViewStyle::filledButton("打开盒子登录")),
      m_backBtn(std::make_shared<Button>()) {
    setBackgroundColor(Color::white());
    m_tipL->setTextAlignment(TextAlignment::Center);
    m_button->addAction([this](Control&) { doBtnClick(); }, TouchUpInside);
    addSubview(m_titleL);
    addSubview(m_tipL);
    addSubview(m_button);
    m_backBtn->setImage(UIImageDVColor::sdkImageNamed("DV_nav_back.png"));
    m_backBtn->addAction(
        [this](Control&) {
            // The card may hold the last reference.
            auto keep = shared_from_this();
            removeFromSuperview();
        },
        TouchUpInside);
    addSubview(m_backBtn);
}

std::string DVQuickLoginView::handOverURL() {
    return DVEndpoints::boxAppScheme() + "quickLogin&" + ShareVale::sharedInstance()->gameID().description();
}

std::string DVQuickLoginView::fallbackURL() {
    const std::string channel = ShareVale::sharedInstance()->chanelid().description();
    return DVEndpoints::boxPage() + "?ag=" + oskit::percentEscaped(channel, "-_.~");
}

void DVQuickLoginView::doBtnClick() {
    oskit::UrlOpener& opener = oskit::UrlOpener::shared();
    const std::string url = handOverURL();
    if (!opener.canOpenURL(url)) {
        // The browser may open behind the game, or not at all: the player is told either way.
        const std::string page = fallbackURL();
        QZNMessage::showMessage(opener.openURL(page) ? std::string(kPageOpenedText) : kNoBrowserText + page, *this);
        return;
    }
    // The box app's answer is taken only while this hand-over waits for it.
    const Window* window = this->window();
    DVQuickLogin::begin(window ? window->runLoop().clock() : oskit::RunLoop::main().clock());
    opener.openURL(url);
}

void DVQuickLoginView::layoutSubviews() {
    const double width = bounds().size.width;
    m_backBtn->setFrame(Rect(10, 29, 25, 25));
    m_titleL->setFrame(Rect(0, 30, width, 24));
    m_tipL->setFrame(Rect(30, 74, width - 60, 60));
    // Near the bottom: toasts on the page show two thirds of the way down.
    m_button->setFrame(Rect(30, bounds().size.height - 74, width - 60, 40));
}
