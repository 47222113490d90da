/*
 * Gives the account pages their shared pieces. Helpers place styled fields, the main button and
 * the agreement row at fixed rows across the page. Taps on the agreement links and the pages'
 * field texts go out through blocks set by the owner. Every field built by addField has this page
 * as its delegate, so the return key follows the pairs registered with chain. The check box only
 * flips its own selected state, and pages read that state through protocolBtn.
 */
#include "platform_sdk/views/DVAccountPage.h"

#include "oskit/text/TextLayout.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/QZNMessage.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/views/DVFormStyle.h"

using namespace oskit::ui;

namespace {

constexpr double kInset = 25;
// 300 minus two 25-point insets gives rows 250 points wide, ending at x 275.
constexpr double kRowWidth = DVAccountPage::kWidth - 2 * kInset;

Color hex(const char* text) {
    return UIColorDVHex::colorWithHexString(text);
}

}  // namespace

DVAccountPage::DVAccountPage() : View(Rect(0, 0, kWidth, kHeight)), m_protocolBtn(std::make_shared<Button>()) {
    setBackgroundColor(Color::white());
}

std::size_t DVAccountPage::length(const TextField& field) {
    // Counts UTF-16 code units, so a character outside the Basic Multilingual Plane, such as most
    // emoji, counts as two.
    return oskit::text::utf16Length(field.text());
}

std::shared_ptr<TextField> DVAccountPage::addField(const std::string& placeholder, double y, bool secure) {
    auto field = DVFormStyle::field(placeholder, Rect(kInset, y, kRowWidth, 40), secure, this);
    addSubview(field);
    return field;
}

std::shared_ptr<Button> DVAccountPage::makeMainButton(const std::string& title, double y) {
    auto button = DVFormStyle::mainButton(title, Rect(kInset, y, kRowWidth, 42));
    addSubview(button);
    return button;
}

void DVAccountPage::addProtocolRow(double y) {
    m_protocolBtn->setFrame(Rect(kInset, y + 2, 14, 14));
    m_protocolBtn->setBorder(1, hex("#6137E7"));
    m_protocolBtn->setCornerRadius(2);
    // Only the selected state has a title, so an unchecked box is just its purple border.
    m_protocolBtn->setTitle("✓", Selected);
    m_protocolBtn->setTitleColor(hex("#6137E7"), Selected);
    m_protocolBtn->setFont(Font::boldSystem(11));
    m_protocolBtn->addTarget(this, &DVAccountPage::doProtocalBtnClick, TouchUpInside);
    addSubview(m_protocolBtn);

    auto label = std::make_shared<Label>(Rect(kInset + 20, y, 90, 18));
    label->setText("我已阅读并同意");
    label->setFont(Font::system(12));
    label->setTextColor(hex("#999999"));
    addSubview(label);
    // The links start at 25 + 104 = 129 and are 72 points wide each. The user agreement spans 129
    // to 201 and the privacy terms 201 to 273, inside the row's right edge at 275.
    double x = kInset + 104;
    for (const auto& [tag, title] : {std::pair{kUserAgreementTag, "《用户协议》"}, std::pair{kPrivacyTag, "《隐私协议》"}}) {
        auto link = std::make_shared<Button>(Rect(x, y, 72, 18));
        link->setTag(tag);
        link->setTitle(title);
        link->setTitleColor(hex("#6137E7"));
        link->setFont(Font::system(12));
        link->addTarget(this, &DVAccountPage::goToWebVc, TouchUpInside);
        addSubview(link);
        x += 72;
    }
}

void DVAccountPage::doProtocalBtnClick(Control&) {
    m_protocolBtn->setSelected(!m_protocolBtn->isSelected());
}

void DVAccountPage::goToWebVc(Control& sender) {
    const bool agreement = sender.tag() == kUserAgreementTag;
    // Only kUserAgreementTag picks the agreement page; any other sender tag opens the privacy
    // page.
    const std::string url = DVEndpoints::baseURL() + (agreement ? "Agreement/xieyi" : "User/yinsi");
    if (m_protocolBlock) {
        // The block is copied first, so the call still runs on an intact copy even if it replaces
        // or clears m_protocolBlock while running.
        ProtocolBlock block = m_protocolBlock;
        block(url, agreement ? "用户协议" : "隐私协议");
    }
}

void DVAccountPage::toast(const std::string& text) {
    QZNMessage::showMessage(text, *this);
}

void DVAccountPage::handOn(const std::string& first, const std::string& second) {
    if (m_loginBlock) {
        LoginBlock block = m_loginBlock;
        block(first, second);
    }
}

void DVAccountPage::chain(TextField& from, TextField& to) {
    // The list holds raw pointers and owns nothing, so both fields must stay alive while the page
    // can receive a return. Duplicate pairs are kept.
    m_returnChain.emplace_back(&from, &to);
}

bool DVAccountPage::textFieldShouldReturn(TextField& field) {
    // Focus is resigned first, so return on an unchained field simply closes the keyboard. Every
    // matching pair runs, so the last pair registered for a field is the one that ends up with
    // focus.
    field.resignFirstResponder();
    for (const auto& [from, to] : m_returnChain) {
        if (from == &field) {
            to->becomeFirstResponder();
        }
    }
    return true;
}
