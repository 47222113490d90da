#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform_sdk/usercenter/DVSuPhoneView.h"

// Binds a phone to the account: the number, an SMS code of type "4" sent to it, then
// "Sdkhome/bdtel". A bound number reaches `backBlock` masked (its first 3 characters, "****", the
// rest from the 8th on) and the card closes.
class DVSuBangView : public DVSuPhoneView {
public:
    static constexpr const char* kNibName = "DVSuBangView";
    static constexpr const char* kCodeType = "4";

    DVSuBangView();

    oskit::ui::TextField& numF() const { return *m_numF; }
    void setBackBlock(std::function<void(const std::string& masked)> block) { m_backBlock = std::move(block); }

    // "%@****%@" of the first 3 characters and those from index 7 on (UTF-16 units).
    static std::string maskedNumber(const std::string& number);

    void doSendCode();
    void doCommit();
    // 11 characters of phone and some code, else a toast.
    bool isOK();

    bool textFieldShouldReturn(oskit::ui::TextField& field) override;

protected:
    void onSendCode(oskit::ui::Control&) override { doSendCode(); }
    void onCommit(oskit::ui::Control&) override { doCommit(); }

private:
    std::shared_ptr<oskit::ui::TextField> m_numF;
    std::function<void(const std::string&)> m_backBlock;
};
