#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "oskit/ui/Button.h"
#include "oskit/ui/Label.h"
#include "platform_sdk/core/DVPayPlug.h"

// The result notice of a payment, shown over everything on a dimming cover: the status line and
// two buttons, back to the game and to the rebate application. The blocks get (error, status):
// no error means paid.
class DVPayNoticeView : public oskit::ui::View {
public:
    static constexpr const char* kNibName = "DVPayNoticeView";
    static constexpr double kWidth = 280;
    static constexpr double kHeight = 170;

    using Block = std::function<void(const std::optional<DVPayError>& error, const std::string& status)>;

    DVPayNoticeView();

    const std::optional<DVPayError>& payError() const { return m_payError; }
    void setPayError(std::optional<DVPayError> error) { m_payError = std::move(error); }
    const std::string& payStatus() const { return m_payStatus; }
    void setPayStatus(std::string status) { m_payStatus = std::move(status); }
    oskit::ui::Label& statusL() const { return *m_statusL; }
    void setGoToGameBlock(Block block) { m_goToGameBlock = std::move(block); }
    void setGoToApplyBlock(Block block) { m_goToApplyBlock = std::move(block); }

    // Back to the game: with a block set, leaves its superview and calls it; else nothing.
    void doCancel(oskit::ui::Control&);
    // To the rebate: calls the block when set; the notice stays (its owner removes the cover).
    void doGo(oskit::ui::Control&);

    oskit::ui::Button& cancelBtn() const { return *m_cancelBtn; }
    oskit::ui::Button& goBtn() const { return *m_goBtn; }

protected:
    void layoutSubviews() override;

private:
    std::optional<DVPayError> m_payError;
    std::string m_payStatus;
    std::shared_ptr<oskit::ui::Label> m_titleL;
    std::shared_ptr<oskit::ui::Label> m_statusL;
    std::shared_ptr<oskit::ui::Button> m_cancelBtn;
    std::shared_ptr<oskit::ui::Button> m_goBtn;
    Block m_goToGameBlock;
    Block m_goToApplyBlock;
};
