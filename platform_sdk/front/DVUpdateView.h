#pragma once

#include <memory>

#include "oskit/ui/Button.h"
#include "oskit/ui/Label.h"

// The forced-update notice: a card that tells the player this version can no longer be played and
// offers the update. It has no close control; its one action opens the update URL.
class DVUpdateView : public oskit::ui::View {
public:
    static constexpr const char* kNibName = "DVUpdateView";
    static constexpr double kWidth = 290;
    static constexpr double kHeight = 200;
    static constexpr const char* kTitle = "版本更新";
    static constexpr const char* kMessage = "当前版本过低，请更新至最新版本后再进入游戏";
    static constexpr const char* kButtonTitle = "立即更新";

    DVUpdateView();
    static void registerInterface();

    // Opens the update URL (DVSdkInitUtil's) with the system's URL opening.
    void goToUrl(oskit::ui::Control&);

    oskit::ui::Label& titleLabel() const { return *m_titleL; }
    oskit::ui::Label& messageLabel() const { return *m_messageL; }
    oskit::ui::Button& updateButton() const { return *m_updateBtn; }

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<oskit::ui::Label> m_titleL;
    std::shared_ptr<oskit::ui::Label> m_messageL;
    std::shared_ptr<oskit::ui::Button> m_updateBtn;
};
