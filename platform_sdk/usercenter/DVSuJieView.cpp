/*
 * The card for unbinding the phone. The constructor adds a note and a code row to DVSuPhoneView.
 * doGetCode asks for a code keyed by the logged-in account name. doCommit checks the code field,
 * sends the code with the account, channel and app ids, and in the callback passed to post runs
 * backBlock and then closes the card.
 */
#include "platform_sdk/usercenter/DVSuJieView.h"

#include "oskit/ui/Label.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/views/DVSmsCode.h"
#include "platform_sdk/views/DVToast.h"

using namespace oskit::ui;

// The base card gets the title and a height of 230 points.
DVSuJieView::DVSuJieView() : DVSuPhoneView("解绑手机", 230) {
    auto note = std::make_shared<Label>(Rect(25, 52, kWidth - 50, 40));
    note->setText("验证码将发送到已绑定的手机");
    note->setFont(Font::system(14));
    note->setTextColor(UIColorDVHex::colorWithHexString("#999999"));
    addSubview(note);
    addCodeRow(96, "确认解绑");
    // Only the code field is listed for clearing.
    setFieldsToClear({&codeF()});
}

void DVSuJieView::doGetCode() {
    // The phone argument is empty, so the code request goes by account name with type "7".
    DVSmsCode::request(*this, codeBtn(), "", kCodeType, ShareVale::sharedInstance()->userName().description());
}

void DVSuJieView::doCommit() {
    // An empty code shows a prompt and sends nothing.
    if (!DVCheckFields(*this, {{!codeF().text().empty(), "请输入验证码"}})) {
        return;
    }
    // The keyboard is dismissed before the request goes out.
    endEditing();
    const std::shared_ptr<ShareVale> session = ShareVale::sharedInstance();
    oskit::Value request = oskit::Value::dictionary({});
    request.set("code", oskit::Value(codeF().text()));
    request.set("username", session->userName());
    request.set("cpsId", session->chanelid());
    request.set("appid", session->appID());
    // The callback keeps only a weak reference, so a card that is already gone is skipped.
    std::weak_ptr<DVSuJieView> weak = std::static_pointer_cast<DVSuJieView>(shared_from_this());
    post(DVPath::kUnbindPhone, request, [weak] {
        auto card = weak.lock();
        if (!card) {
            return;
        }
        if (card->m_backBlock) {
            // The block runs from a local copy, so it can replace or clear the card's backBlock
            // without destroying the function while it is still running. The card closes only
            // after the block returns.
            const auto block = card->m_backBlock;
            block();
        }
        card->doClose();
    });
}

bool DVSuJieView::textFieldShouldReturn(TextField& field) {
    // The return key only dismisses the keyboard.
    field.resignFirstResponder();
    return true;
}
