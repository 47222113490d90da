/*
 * Builds a card-sized web page view: a title bar of fixed height over a web view, with a back
 * button that removes the view and an optional button that opens the current address in the
 * browser. setUrl records the address and loads it. The web view's delegate callbacks then hide
 * the failure view when a load finishes and show it over the page when one fails; its retry button
 * calls setUrl again. layoutSubviews lays every child out again from the current bounds.
 */
#include "platform_sdk/views/DVLoginWebView.h"

#include "oskit/app/UrlOpener.h"
#include "oskit/foundation/Log.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageDVColor.h"
#include "platform_sdk/core/URLEncode.h"
#include "platform_sdk/views/DVViewStyle.h"

using namespace oskit::ui;
using oskit::text::Font;

namespace {
constexpr double kBarHeight = 44;
}

// The 300 by 310 start frame only matters until the owner resizes the view; layoutSubviews follows
// whatever bounds it gets.
DVLoginWebView::DVLoginWebView()
    : View(Rect(0, 0, 300, 310)),
      m_bar(std::make_shared<View>()),
      m_titleL(DVViewStyle::titleLabel("")),
      m_backBtn(std::make_shared<Button>()),
      m_moreBtn(std::make_shared<Button>()),
      m_webView(std::make_shared<WebView>()),
      m_failView(std::make_shared<DVWebFailView>()) {
    setBackgroundColor(Color::white());
    m_bar->setBackgroundColor(Color::white());
    m_titleL->setFont(Font::boldSystem(16));
    m_backBtn->setImage(UIImageDVColor::sdkImageNamed("DV_nav_back.png"));
    m_backBtn->addAction([this](Control&) { goBack(); }, TouchUpInside);
    m_moreBtn->setTitle("浏览器打开");
    m_moreBtn->setFont(Font::system(13));
    m_moreBtn->setTitleColor(UIColorDVHex::colorWithHexString(DVViewStyle::kAccent));
    m_moreBtn->addAction([this](Control&) { doMoreBtnClick(); }, TouchUpInside);
    // Stays hidden until setIsShowMore(true) is called.
    m_moreBtn->setHidden(true);
    // Pages with a transparent background show the card beneath.
    m_webView->setOpaque(false);
    m_webView->setDelegate(this);
    addSubview(m_webView);
    // The bar is added after the web view, so it draws above the page.
    addSubview(m_bar);
    m_bar->addSubview(m_titleL);
    m_bar->addSubview(m_backBtn);
    m_bar->addSubview(m_moreBtn);
}

DVLoginWebView::~DVLoginWebView() {
    // Clears the delegate so the web view, which the failView accessor and others can still reach,
    // no longer calls into a destroyed view.
    m_webView->setDelegate(nullptr);
}

void DVLoginWebView::setName(std::string name) {
    m_name = std::move(name);
    m_titleL->setText(m_name);
}

void DVLoginWebView::setUrl(std::string url) {
    m_url = std::move(url);
    // Hides an earlier failure before loading, so a retry starts with the page visible.
    m_failView->hide();
    m_webView->loadRequest(DVWebFailView::request(m_url));
}

void DVLoginWebView::setIsShowMore(bool show) {
    m_isShowMore = show;
    m_moreBtn->setHidden(!show);
}

void DVLoginWebView::goBack() {
    // Only detaches the view; name, address and loaded page stay, so adding it again shows the
    // same page.
    removeFromSuperview();
}

void DVLoginWebView::doMoreBtnClick() {
    if (URLEncode::isURL(m_url)) {
        oskit::UrlOpener::shared().openURL(m_url);
    }
}

// Every navigation is allowed, including links followed inside the page.
bool DVLoginWebView::shouldStartLoad(WebView&, const std::string&) {
    return true;
}

void DVLoginWebView::didStartLoad(WebView&) {
    oskit::nsLogDebug("开始加载");
}

void DVLoginWebView::didFinishLoad(WebView&) {
    m_failView->hide();
}

void DVLoginWebView::didFailLoad(WebView&, const std::string& error) {
    oskit::nsLog("加载失败 %s", error.c_str());
    // The retry reloads whatever m_url holds when it is tapped.
    m_failView->showOver(*m_webView, [this] { setUrl(m_url); });
}

void DVLoginWebView::layoutSubviews() {
    const Rect area = bounds();
    m_bar->setFrame(Rect(0, 0, area.size.width, kBarHeight));
    // A 25-point square centred in the bar: (44 - 25) / 2 = 9.5 from the top.
    m_backBtn->setFrame(Rect(8, (kBarHeight - 25) / 2, 25, 25));
    m_moreBtn->setFrame(Rect(area.size.width - 80, 0, 72, kBarHeight));
    // Leaves 44 points on each side, so a 300-point-wide view gets a 212-point title.
    m_titleL->setFrame(Rect(44, 0, area.size.width - 88, kBarHeight));
    // Clamped so bounds shorter than the bar give the page a zero height, not a negative one.
    m_webView->setFrame(Rect(0, kBarHeight, area.size.width, std::max(0.0, area.size.height - kBarHeight)));
}
