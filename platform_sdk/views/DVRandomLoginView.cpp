/*
 * Builds the one-tap registration page on the shared account-page base: a name field, a password
 * field with a show/hide eye, the main button and the agreement row. load() creates the page and
 * asks the platform for a proposed name, which fills the name field if it arrives. The main button
 * checks the fields and hands the name and password on through handOn.
 */
#include "platform_sdk/views/DVRandomLoginView.h"

#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVReply.h"
#include "platform_sdk/core/NetWorkManager.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/views/DVEyeButton.h"
#include "platform_sdk/views/DVToast.h"

using namespace oskit::ui;

DVRandomLoginView::DVRandomLoginView() {
    m_nameF = addField("请输入账号", kFirstRowY, false);
    m_pwdF = addField("请设置密码", kSecondRowY, true);
    m_eyeBtn = DVEyeButton::make();
    m_eyeBtn->addTarget(this, &DVRandomLoginView::showOrHidePwd, TouchUpInside);
    m_pwdF->setRightView(m_eyeBtn);
    chain(*m_nameF, *m_pwdF);
    addMainButton("注册并登录", kMainButtonY, &DVRandomLoginView::doLoginBtnClick);
    addProtocolRow(kProtocolRowY);
}

// The name request needs shared_from_this, which a constructor cannot use, so the request is made
// only after make_shared has returned the page.
std::shared_ptr<DVRandomLoginView> DVRandomLoginView::load() {
    auto page = std::make_shared<DVRandomLoginView>();
    page->loadAccountName();
    return page;
}

void DVRandomLoginView::loadAccountName() {
    oskit::Value request = oskit::Value::dictionary({});
    request.set("z", ShareVale::sharedInstance()->appID());
    // A weak hold, so a page closed before the reply is not kept alive by the request.
    std::weak_ptr<DVRandomLoginView> weak = std::static_pointer_cast<DVRandomLoginView>(shared_from_this());
    NetWorkManager::sharedInstance().PostCouponURL(
        DVPath::kOneTapRegister, request,
        [weak](const oskit::Value& reply) {
            auto page = weak.lock();
            // A page gone before the reply, or a reply without success in "z", leaves the field as
            // it is.
            if (!page || !DVReply::isSuccess(reply, "z")) {
                return;
            }
            // A name of another type is dropped as a lost reply is: the field stays for typing.
            const auto name = DVReply::readSuccess(
                reply, [](const oskit::ValueReader& members) { return members.text("b"); });
            // The outer optional is the reply being read as a success; the inner one is "b" being
            // text.
            if (name && *name) {
                page->m_nameF->setText(**name);
            }
        },
        [](const oskit::net::HttpError&) {});
}

bool DVRandomLoginView::isOK() {
    return DVCheckFields(*this, {{protocolBtn().isSelected(), "请确认用户协议"},
                                 {length(*m_nameF) >= 6, "用户名不少于6位"},
                                 {length(*m_pwdF) >= 6, "密码不能少于6位"}});
}

void DVRandomLoginView::doLoginBtnClick(Control&) {
    endEditing();
    if (isOK()) {
        handOn(m_nameF->text(), m_pwdF->text());
    }
}

void DVRandomLoginView::showOrHidePwd(Control&) {
    DVEyeButton::toggle(*m_eyeBtn, *m_pwdF);
}
