/*
 * The real-name verification form. The constructor builds its title, tip, two text fields and
 * three buttons, and layoutSubviews positions them. setLoginData decides whether the close button
 * shows and where the commit button starts. doCommit sends the check through DVLoginAPI and, on
 * success, writes the outcome into the ShareVale store and the shared login reply before calling
 * rzBlock and finish. Both closing and success go through finish, which bumps m_shown; each reply
 * carries the m_shown value from when it was sent, so a reply that arrives after the form was
 * closed still updates the store but neither calls rzBlock nor shows a toast.
 */
#include "platform_sdk/views/DVLoginRzView.h"

#include "oskit/app/UrlOpener.h"
#include "platform_sdk/core/DVLoginAPI.h"
#include "platform_sdk/core/QZNMessage.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/views/DVFormStyle.h"
#include "platform_sdk/views/DVViewStyle.h"
#include "platform_sdk/views/DVToast.h"

using namespace oskit::ui;
using oskit::text::Font;

namespace {

// Both fields share this look and differ only in placeholder.
std::shared_ptr<TextField> formField(const std::string& placeholder) {
    auto field = std::make_shared<TextField>();
    field->setPlaceholder(placeholder);
    field->setFont(Font::system(14));
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    return field;
}

}  // namespace

DVLoginRzView::DVLoginRzView()
    : View(Rect(0, 0, kWidth, kHeight)),
      m_titleL(DVViewStyle::titleLabel("实名认证")),
      m_tipL(DVViewStyle::tipLabel("根据国家防沉迷规定，游戏用户需使用有效身份证件进行实名认证，认证信息仅用于防沉迷系统。")),
      m_nameF(formField("请输入真实姓名")),
      m_codeF(formField("请输入身份证号")),
      m_detailBtn(std::make_shared<Button>()),
      m_closeBtn(DVViewStyle::outlinedButton("稍后认证")),
      m_commitBtn(DVViewStyle::filledButton("立即认证")) {
    setBackgroundColor(Color::white());
    m_detailBtn->setTitle("防沉迷系统详情 >");
    m_detailBtn->setFont(Font::system(12));
    m_detailBtn->setTitleColor(UIColorDVHex::colorWithHexString(DVViewStyle::kAccent));
    m_closeBtn->setBorder(1, UIColorDVHex::colorWithHexString("#999999"));
    // The form is delegate of both fields so textFieldShouldReturn can move focus from the name to
    // the number.
    m_nameF->setDelegate(this);
    m_codeF->setDelegate(this);
    m_detailBtn->addAction([this](Control&) { showDetail(); }, TouchUpInside);
    m_closeBtn->addAction([this](Control&) { doClose(); }, TouchUpInside);
    m_commitBtn->addAction([this](Control&) { doCommit(); }, TouchUpInside);
    for (const ViewPtr& view :
         std::initializer_list<ViewPtr>{m_titleL, m_tipL, m_detailBtn, m_nameF, m_codeF, m_closeBtn, m_commitBtn}) {
        addSubview(view);
    }
}

void DVLoginRzView::setLoginData(std::shared_ptr<LoginResult> loginData) {
    m_loginData = std::move(loginData);
    // A null reply counts as not mandatory: the close button shows and the commit button sits
    // beside it.
    const bool mandatory = m_loginData && m_loginData->isMustRZ;
    m_closeBtn->setHidden(mandatory);
    // On the 300-wide form a mandatory reply puts the commit button at 15 with width 300 - 15 - 15
    // = 270; otherwise it starts at 157.5 and is 127.5 wide.
    m_rzBtnLeft = mandatory ? kCommitLeftAlone : kCommitLeftBeside;
    setNeedsLayout();
}

void DVLoginRzView::doCommit() {
    const std::string name = m_nameF->text();
    const std::string number = m_codeF->text();
    // The empty-field checks run before the busy check, so a missing field is reported even while
    // a verification is on its way.
    if (name.empty()) {
        QZNMessage::showMessage(std::string("请输入姓名"), *this);
        return;
    }
    if (number.empty()) {
        QZNMessage::showMessage(std::string("请输入身份证号"), *this);
        return;
    }
    // One verification at a time: a second tap would lead on twice.
    if (m_verifying) {
        return;
    }
    m_verifying = true;
    // Held weakly: if the form is destroyed before the reply arrives, both callbacks do nothing,
    // not even clear m_verifying.
    std::weak_ptr<View> weak = weak_from_this();
    DVLoginAPI::postRealNameToServerWithRealName(
        oskit::Value(name), oskit::Value(number),
        [weak, shown = m_shown](const rzResult& result) {
            auto self = std::static_pointer_cast<DVLoginRzView>(weak.lock());
            if (!self) {
                return;
            }
            self->m_verifying = false;
            // The store and the reply are updated before the showing check, so a stale reply still
            // records the real-name outcome.
            ShareVale::sharedInstance()->setIsRz(result.rzStatus);
            if (self->m_loginData) {
                self->m_loginData->isMustRZ = result.isMustRZ;
                self->m_loginData->lmitTime = result.lmitTime;
                self->m_loginData->rzStatus = result.rzStatus;
            }
            // Closed while the verification was on its way: the close has led on already.
            if (shown != self->m_shown) {
                return;
            }
            if (self->m_rzBlock) {
                // Calling a copy keeps the callable alive even if the block replaces m_rzBlock
                // while it runs.
                std::function<void()> block = self->m_rzBlock;
                block();
            }
            self->finish();
        },
        [weak, shown = m_shown](const oskit::Value& message) {
            if (auto self = std::static_pointer_cast<DVLoginRzView>(weak.lock())) {
                self->m_verifying = false;
                if (shown == self->m_shown) {
                    DVFailureToast(*self, message);
                }
            }
        });
}

void DVLoginRzView::doClose() {
    // Keeps the form alive while rzBlock or the dismissal may drop its last other owner.
    auto keep = shared_from_this();
    if (!m_isShowCover && m_rzBlock) {
        std::function<void()> block = m_rzBlock;
        block();
    }
    finish();
}

void DVLoginRzView::finish() {
    auto keep = shared_from_this();
    // Bumping the count turns any reply still on its way into a stale one.
    ++m_shown;
    DVFormStyle::dismiss(*this, m_isShowCover, {m_nameF.get(), m_codeF.get()});
}

void DVLoginRzView::showDetail() {
    if (m_goToDetail) {
        std::function<void()> block = m_goToDetail;
        block();
    }
}

void DVLoginRzView::doReceive() {
    // Only a non-empty string is opened; any other value makes the call do nothing.
    const oskit::Value address = ShareVale::sharedInstance()->iosWapBoxUrl;
    if (address.isString() && !address.string().empty()) {
        oskit::UrlOpener::shared().openURL(address.string());
    }
}

bool DVLoginRzView::textFieldShouldReturn(TextField& field) {
    field.resignFirstResponder();
    // Return in the name field hands focus to the number field; return in the number field only
    // dismisses the keyboard.
    if (&field == m_nameF.get()) {
        m_codeF->becomeFirstResponder();
    }
    return true;
}

void DVLoginRzView::touchesBegan(const TouchList&) {
    endEditing();
}

void DVLoginRzView::layoutSubviews() {
    const double width = bounds().size.width;
    m_titleL->setFrame(Rect(0, 20, width, 24));
    m_tipL->setFrame(Rect(15, 54, width - 30, 34));
    m_detailBtn->setFrame(Rect(width - 125, 88, 110, 22));
    m_nameF->setFrame(Rect(15, 120, width - 30, 40));
    m_codeF->setFrame(Rect(15, 172, width - 30, 40));
    const double buttonY = 240;
    // The close button runs from 15 to 150, leaving a 7.5 gap before the commit button at 157.5;
    // when it is hidden its frame is still set but unseen.
    m_closeBtn->setFrame(Rect(15, buttonY, kCommitLeftBeside - 15 - 7.5, 40));
    m_commitBtn->setFrame(Rect(m_rzBtnLeft, buttonY, width - 15 - m_rzBtnLeft, 40));
}
