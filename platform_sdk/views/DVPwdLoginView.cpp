/*
 * Password page: a name field and a secure password field, chained, with two small links under the
 * password row (forgotten password on the right, box login on the left), then the main button and
 * agreement row. The name is pre-filled from the session store. Both links put a view, made on
 * first use, on the card given through setLoginView. When no card was set, or it is gone, they do
 * nothing.
 */
#include "platform_sdk/views/DVPwdLoginView.h"

#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/views/DVToast.h"

using namespace oskit::ui;

DVPwdLoginView::DVPwdLoginView() {
    m_nameF = addField("请输入账号", kFirstRowY, false);
    m_pwdF = addField("请输入密码", kSecondRowY, true);
    chain(*m_nameF, *m_pwdF);
    auto forget = std::make_shared<Button>(Rect(185, kSecondRowY + 42, 90, 24));
    forget->setTitle("忘记密码?");
    forget->setTitleColor(UIColorDVHex::colorWithHexString("#999999"));
    forget->setFont(Font::system(13));
    forget->addTarget(this, &DVPwdLoginView::forgetPwd, TouchUpInside);
    addSubview(forget);
    auto box = std::make_shared<Button>(Rect(25, kSecondRowY + 42, 90, 24));
    box->setTitle("盒子登录");
    box->setTitleColor(UIColorDVHex::colorWithHexString("#6137E7"));
    box->setFont(Font::system(13));
    box->addTarget(this, &DVPwdLoginView::boxLogin, TouchUpInside);
    addSubview(box);
    addMainButton("登录", kMainButtonY, &DVPwdLoginView::loginBtnClick);
    addProtocolRow(kProtocolRowY);
    // An empty stored name leaves the field with its placeholder.
    const std::string last = DVTextOf(ShareVale::sharedInstance()->userName());
    if (!last.empty()) {
        m_nameF->setText(last);
    }
}

bool DVPwdLoginView::isOK() {
    // This page checks name, password, then the agreement; the phone page checks the agreement
    // first.
    return DVCheckFields(*this, {{length(*m_nameF) >= 6, "用户名不少于6位"},
                                 {length(*m_pwdF) > 0, "请输入密码"},
                                 {protocolBtn().isSelected(), "请确认用户协议"}});
}

void DVPwdLoginView::loginBtnClick(Control&) {
    endEditing();
    if (isOK()) {
        handOn(m_nameF->text(), m_pwdF->text());
    }
}

void DVPwdLoginView::forgetPwd(Control&) {
    // Held weakly, so this page does not keep the card alive.
    auto card = m_loginView.lock();
    if (!card) {
        return;
    }
    // The same form is added again on each later tap.
    if (!m_forgetView) {
        m_forgetView = std::make_shared<DVSuForgetView>();
    }
    card->addSubview(m_forgetView);
}

void DVPwdLoginView::boxLogin(Control&) {
    auto card = m_loginView.lock();
    if (!card) {
        return;
    }
    if (!m_quickView) {
        m_quickView = std::make_shared<DVQuickLoginView>();
    }
    // Sized to the card's bounds on each tap; the forgot-password form keeps its own frame.
    m_quickView->setFrame(card->bounds());
    card->addSubview(m_quickView);
}
