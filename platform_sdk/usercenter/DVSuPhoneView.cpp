/*
 * Builds the shared phone card and its request plumbing. The constructor makes the title and the
 * close control. Subclasses add their fields with addField, call addCodeRow once for the code
 * field and commit button, and send through post from their onSendCode and onCommit. doClose
 * blanks only the fields passed to setFieldsToClear.
 */
#include "platform_sdk/usercenter/DVSuPhoneView.h"

#include "oskit/ui/Label.h"
#include "platform_sdk/core/DVReply.h"
#include "platform_sdk/core/NetWorkManager.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/views/DVFormStyle.h"
#include "platform_sdk/views/DVSmsCode.h"
#include "platform_sdk/views/DVToast.h"

using namespace oskit::ui;

// Each subclass chooses the height; the width is fixed at kWidth (300), and the title spans all of
// it.
DVSuPhoneView::DVSuPhoneView(const std::string& title, double height) : View(Rect(0, 0, kWidth, height)) {
    setBackgroundColor(Color::white());
    setCornerRadius(10);
    auto titleL = std::make_shared<Label>(Rect(0, 16, kWidth, 24));
    titleL->setText(title);
    titleL->setFont(Font::boldSystem(17));
    titleL->setTextAlignment(TextAlignment::Center);
    addSubview(titleL);
    // The close button is 36 square at x 300 - 44 = 256, so its right edge sits 8 in from the
    // card's edge.
    m_closeBtn = std::make_shared<Button>(Rect(kWidth - 44, 8, 36, 36));
    m_closeBtn->setTitle("×");
    m_closeBtn->setFont(Font::system(24));
    m_closeBtn->setTitleColor(UIColorDVHex::colorWithHexString("#999999"));
    m_closeBtn->addTarget(this, &DVSuPhoneView::onClose, TouchUpInside);
    addSubview(m_closeBtn);
}

std::shared_ptr<TextField> DVSuPhoneView::addField(const char* placeholder, double y) {
    // Fields keep a 25 margin on both sides, so each is 300 - 50 = 250 wide.
    auto field = DVFormStyle::field(placeholder, Rect(25, y, kWidth - 50, 40), false, this);
    addSubview(field);
    return field;
}

void DVSuPhoneView::addCodeRow(double y, const char* commitTitle) {
    // The code field is the one kept as m_codeF. The commit button goes 64 below its top, leaving
    // 24 under the 40-high field.
    m_codeF = addField("请输入验证码", y);
    m_codeBtn = DVSmsCode::makeButton();
    m_codeBtn->addTarget(this, &DVSuPhoneView::onSendCode, TouchUpInside);
    m_codeF->setRightView(m_codeBtn);
    m_commitBtn = DVFormStyle::mainButton(commitTitle, Rect(25, y + 64, kWidth - 50, 42));
    m_commitBtn->addTarget(this, &DVSuPhoneView::onCommit, TouchUpInside);
    addSubview(m_commitBtn);
}

void DVSuPhoneView::toast(const oskit::Value& message) {
    DVToast(*this, message);
}

void DVSuPhoneView::doClose() {
    // Holds the card alive until dismiss has taken it off the screen, even if removing it drops
    // its last other owner.
    auto keep = shared_from_this();
    // The loop runs over a copy, so any change to m_fields made while the texts are blanked cannot
    // disturb it.
    std::vector<TextField*> fields = m_fields;
    for (TextField* field : fields) {
        field->setText("");
    }
    DVFormStyle::dismiss(*this, true, {});
}

void DVSuPhoneView::post(const std::string& path, const oskit::Value& parameters, std::function<void()> done) {
    // Only a weak pointer goes into the callbacks, so a pending request does not keep a closed,
    // released card alive.
    std::weak_ptr<DVSuPhoneView> weak = std::static_pointer_cast<DVSuPhoneView>(shared_from_this());
    NetWorkManager::sharedInstance().PostCouponURL(
        path, parameters,
        [weak, done = std::move(done)](const oskit::Value& reply) {
            auto card = weak.lock();
            if (!card) {
                // A reply that arrives after the card is gone is ignored, and `done` is never
                // called.
                return;
            }
            // Success is read from the reply's "a" key and the failure message from its "b" key.
            if (DVReply::isSuccess(reply, "a")) {
                done();
            } else {
                card->toast(DVReply::message(reply, "b"));
            }
        },
        [weak](const oskit::net::HttpError&) {
            if (auto card = weak.lock()) {
                card->toast(oskit::Value(DVReply::kServerErrorText));
            }
        });
}
