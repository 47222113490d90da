/*
 * Card that binds a phone number. The constructor lays out the number field and the code row and
 * names the fields to clear. The send-code control requests an SMS code for the typed number, and
 * commit checks both fields and posts the binding. On success the card hands the masked number to
 * the back block and closes.
 */
#include "platform_sdk/usercenter/DVSuBangView.h"

#include "oskit/text/TextLayout.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/views/DVSmsCode.h"
#include "platform_sdk/views/DVToast.h"

using namespace oskit::ui;

namespace {

// Counts UTF-16 units, so the 11-character rule counts characters as the server-side length would,
// not UTF-8 bytes.
std::size_t length(const TextField& field) {
    return oskit::text::utf16Length(field.text());
}

}  // namespace

DVSuBangView::DVSuBangView() : DVSuPhoneView("绑定手机", 250) {
    m_numF = addField("请输入手机号", 60);
    addCodeRow(112, "确认绑定");
    setFieldsToClear({m_numF.get(), &codeF()});
}

std::string DVSuBangView::maskedNumber(const std::string& number) {
    // The offsets are UTF-8 byte positions for UTF-16 indexes 3 and 7. For example, "12345678901"
    // gives "123" + "****" + "8901".
    const std::size_t three = oskit::text::utf8OffsetOfUtf16Index(number, 3);
    const std::size_t seven = oskit::text::utf8OffsetOfUtf16Index(number, 7);
    return number.substr(0, three) + "****" + number.substr(seven);
}

void DVSuBangView::doSendCode() {
    DVSmsCode::request(*this, codeBtn(), m_numF->text(), kCodeType);
}

bool DVSuBangView::isOK() {
    return DVCheckFields(*this, {{length(*m_numF) == 11, "请输入正确的手机号"}, {length(codeF()) > 0, "请输入验证码"}});
}

void DVSuBangView::doCommit() {
    if (!isOK()) {
        return;
    }
    endEditing();
    const std::shared_ptr<ShareVale> session = ShareVale::sharedInstance();
    // The number is taken once, so what gets masked is what was sent, even if the field changes
    // before the reply.
    const std::string number = m_numF->text();
    oskit::Value request = oskit::Value::dictionary({});
    request.set("username", session->userName());
    request.set("tel", oskit::Value(number));
    request.set("newcode", oskit::Value(codeF().text()));
    request.set("cpsId", session->chanelid());
    request.set("appid", session->appID());
    std::weak_ptr<DVSuBangView> weak = std::static_pointer_cast<DVSuBangView>(shared_from_this());
    post(DVPath::kBindPhone, request, [weak, number] {
        auto card = weak.lock();
        if (!card) {
            return;
        }
        const std::string masked = maskedNumber(number);
        if (card->m_backBlock) {
            // The block is copied before the call, so it does not run out of a member it might
            // itself replace.
            const auto block = card->m_backBlock;
            block(masked);
        }
        card->doClose();
    });
}

bool DVSuBangView::textFieldShouldReturn(TextField& field) {
    field.resignFirstResponder();
    // Return on the number field moves the caret to the code field; return on the code field only
    // closes the keyboard.
    if (&field == m_numF.get()) {
        codeF().becomeFirstResponder();
    }
    return true;
}
