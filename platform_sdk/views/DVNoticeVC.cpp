/*
 * Builds the notice controller's view in code: a clear backdrop of the screen's size holding a
 * white rounded card of 300 by 340 points, with a title, a read-only text view and a close button.
 * The card is centred again each time the backdrop lays out. Controllers come from the interface
 * registry under the storyboard and identifier constants. shouldShowNotice is a pure check on the
 * reply and the stored id, and the close button hands control back through noticeHiddenBlock.
 */
#include "platform_sdk/views/DVNoticeVC.h"

#include "oskit/ui/InterfaceRegistry.h"
#include "oskit/ui/LayoutCallbackView.h"
#include "oskit/ui/Screen.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/views/DVViewStyle.h"

using namespace oskit::ui;
using oskit::text::Font;

namespace {

constexpr double kCardWidth = 300;
constexpr double kCardHeight = 340;

}  // namespace

void DVNoticeVC::registerInterfaces() {
    InterfaceRegistry::shared().registerController(kStoryboard, kIdentifier,
                                                   [] { return std::make_shared<DVNoticeVC>(); });
}

std::shared_ptr<DVNoticeVC> DVNoticeVC::instantiate() {
    // Registers before each lookup, so the scene exists even when nothing registered it earlier.
    registerInterfaces();
    // The cast yields null if the registry returns a controller of another type.
    return std::dynamic_pointer_cast<DVNoticeVC>(
        InterfaceRegistry::shared().instantiateController(kStoryboard, kIdentifier));
}

bool DVNoticeVC::shouldShowNotice(const GetNotice& notice, const oskit::Value& storedNoticeId) {
    // Null content is never shown, whatever the status or id.
    if (notice.content.isNull()) {
        return false;
    }
    // The status is the reply's value as text; "1" in any numeric spelling counts.
    if (notice.status.intValue() == 1) {
        return true;
    }
    // Ids compare by value: the number 7 and the text "7" are the same notice.
    return notice.noticeId.description() != storedNoticeId.description();
}

TextView& DVNoticeVC::textView() {
    // Called to load the view, so the members exist before they are returned.
    view();
    return *m_textView;
}

Button& DVNoticeVC::closeBtn() {
    view();
    return *m_closeBtn;
}

void DVNoticeVC::loadView() {
    auto backdrop = std::make_shared<LayoutCallbackView>(Screen::main().bounds());
    backdrop->setBackgroundColor(Color::clear());
    m_card = std::make_shared<View>(Rect(0, 0, kCardWidth, kCardHeight));
    m_card->setBackgroundColor(Color::white());
    m_card->setCornerRadius(8);
    m_card->setClipsToBounds(true);
    m_titleL = DVViewStyle::titleLabel("公告");
    m_textView = std::make_shared<TextView>();
    m_textView->setFont(Font::system(14));
    m_textView->setTextColor(UIColorDVHex::colorWithHexString(DVViewStyle::kDarkText));
    m_closeBtn = DVViewStyle::filledButton("我知道了");
    m_closeBtn->addAction([this](Control&) { doCloseBtnClick(); }, TouchUpInside);
    m_card->addSubview(m_titleL);
    m_card->addSubview(m_textView);
    m_card->addSubview(m_closeBtn);
    backdrop->addSubview(m_card);
    backdrop->onLayout = [this] { layoutCard(); };
    setView(backdrop);
}

void DVNoticeVC::viewDidLoad() {
    // Done here because loadView has created the text view by now.
    m_textView->setEditable(false);
}

void DVNoticeVC::layoutCard() {
    const Rect area = view().bounds();
    m_card->setCenter({area.midX(), area.midY()});
    m_titleL->setFrame(Rect(0, 16, kCardWidth, 24));
    // With 15 points inset on each side, from y 52 down to 70 above the bottom: 270 by 218 points.
    m_textView->setFrame(Rect(15, 52, kCardWidth - 30, kCardHeight - 52 - 70));
    // 240 by 40 points at y 282, which leaves 18 points below the button.
    m_closeBtn->setFrame(Rect(30, kCardHeight - 58, kCardWidth - 60, 40));
}

void DVNoticeVC::doCloseBtnClick() {
    if (m_noticeHiddenBlock) {
        // Keeps the controller alive while the block runs, since the block may drop its last
        // owner. It needs a shared_ptr owner. The block is copied so replacing m_noticeHiddenBlock
        // inside it does not destroy the running function.
        auto keep = shared_from_this();
        std::function<void(DVNoticeVC&)> block = m_noticeHiddenBlock;
        block(*this);
    }
}
