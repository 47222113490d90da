#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "oskit/ui/Button.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TextField.h"
#include "oskit/ui/View.h"

// What the account pages of the login card share: the agreement check box and its two links,
// fields that hand the keyboard on with return, a touch on the background that ends editing, and
// the blocks through which a page hands its two field texts and the agreement links to its owner.
// Pages check their fields and show the first failing check as a toast on themselves; they send
// no login themselves.
class DVAccountPage : public oskit::ui::View, public oskit::ui::TextFieldDelegate {
public:
    static constexpr double kWidth = 300;
    static constexpr double kHeight = 270;
    // The agreement links' tags: 10 the user agreement, anything else the privacy terms.
    static constexpr int kUserAgreementTag = 10;
    static constexpr int kPrivacyTag = 11;

    using LoginBlock = std::function<void(const std::string& first, const std::string& second)>;
    using ProtocolBlock = std::function<void(const std::string& url, const std::string& title)>;

    void setLoginBlock(LoginBlock block) { m_loginBlock = std::move(block); }
    void setProtocolBlock(ProtocolBlock block) { m_protocolBlock = std::move(block); }

    // The agreement check box: selected means the player accepts the terms.
    oskit::ui::Button& protocolBtn() const { return *m_protocolBtn; }
    void doProtocalBtnClick(oskit::ui::Control&);
    // Tag 10: the user agreement ("用户协议"), else the privacy terms ("隐私协议").
    void goToWebVc(oskit::ui::Control& sender);

    void touchesBegan(const oskit::ui::TouchList&) override { endEditing(); }

    // Lengths as the platform counts them: UTF-16 code units.
    static std::size_t length(const oskit::ui::TextField& field);

    // Toasts show two thirds of the way down the card and down the page: on the page's rows 126
    // to 194 for one line or two. The fields (and the links under them) sit above that band, the
    // button and the agreement row below it, so a fading toast never runs into a title.
    static constexpr double kFirstRowY = 12;
    static constexpr double kSecondRowY = 60;
    static constexpr double kMainButtonY = 196;
    static constexpr double kProtocolRowY = 248;

protected:
    DVAccountPage();

    // A bordered input row at `y` across the page.
    std::shared_ptr<oskit::ui::TextField> addField(const std::string& placeholder, double y, bool secure);
    // The page's wide purple button at `y`, calling `action`.
    template <typename Page>
    std::shared_ptr<oskit::ui::Button> addMainButton(const std::string& title, double y,
                                                     void (Page::*action)(oskit::ui::Control&)) {
        auto button = makeMainButton(title, y);
        button->addTarget(static_cast<Page*>(this), action, oskit::ui::TouchUpInside);
        return button;
    }
    // The check box and the two agreement links at `y`.
    void addProtocolRow(double y);
    // A toast on the page.
    void toast(const std::string& text);
    // Hands the two texts to the owner (nothing when it set no block).
    void handOn(const std::string& first, const std::string& second);
    // Return on `from` moves the keyboard to `to`.
    void chain(oskit::ui::TextField& from, oskit::ui::TextField& to);
    bool textFieldShouldReturn(oskit::ui::TextField& field) override;

private:
    std::shared_ptr<oskit::ui::Button> makeMainButton(const std::string& title, double y);

    std::shared_ptr<oskit::ui::Button> m_protocolBtn;
    LoginBlock m_loginBlock;
    ProtocolBlock m_protocolBlock;
    std::vector<std::pair<oskit::ui::TextField*, oskit::ui::TextField*>> m_returnChain;
};
