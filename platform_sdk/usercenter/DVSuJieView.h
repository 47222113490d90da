#pragma once

#include <functional>

#include "platform_sdk/usercenter/DVSuPhoneView.h"

// Unbinds the account's phone: an SMS code of type "7" sent to the bound phone (asked by account
// name), then "Sdkhome/jiebang"; success calls `backBlock` and closes the card.
class DVSuJieView : public DVSuPhoneView {
public:
    static constexpr const char* kNibName = "DVSuJieView";
    static constexpr const char* kCodeType = "7";

    DVSuJieView();

    void setBackBlock(std::function<void()> block) { m_backBlock = std::move(block); }

    void doGetCode();
    void doCommit();

    bool textFieldShouldReturn(oskit::ui::TextField& field) override;

protected:
    void onSendCode(oskit::ui::Control&) override { doGetCode(); }
    void onCommit(oskit::ui::Control&) override { doCommit(); }

private:
    std::function<void()> m_backBlock;
};
