#pragma once

#include <functional>
#include <memory>

#include "oskit/foundation/Value.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TextView.h"
#include "oskit/ui/ViewController.h"
#include "platform_sdk/core/DVLoginResponses.h"

// The platform's login notice: a read-only text from the server with a close button. The login
// window decides whether to show it (shouldShowNotice), adds the controller's view to its own and
// continues when noticeHiddenBlock is called.
class DVNoticeVC : public oskit::ui::ViewController {
public:
    static constexpr const char* kStoryboard = "DVUserShow";
    static constexpr const char* kIdentifier = "DVNoticeVC";

    // A new notice controller from its scene (registering the scene on first use).
    static std::shared_ptr<DVNoticeVC> instantiate();
    // Registers the scene "DVNoticeVC" of "DVUserShow".
    static void registerInterfaces();

    // Whether a notice reply is to be shown, given the stored notice id: its content is not the
    // JSON null value, and its status is 1 or its id differs in value from the stored one.
    static bool shouldShowNotice(const GetNotice& notice, const oskit::Value& storedNoticeId);

    // Made with the view.
    oskit::ui::TextView& textView();
    oskit::ui::Button& closeBtn();
    void setNoticeHiddenBlock(std::function<void(DVNoticeVC&)> block) { m_noticeHiddenBlock = std::move(block); }

    // The close button: calls noticeHiddenBlock with the controller when set.
    void doCloseBtnClick();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void layoutCard();

    std::function<void(DVNoticeVC&)> m_noticeHiddenBlock;
    std::shared_ptr<oskit::ui::View> m_card;
    std::shared_ptr<oskit::ui::Label> m_titleL;
    std::shared_ptr<oskit::ui::TextView> m_textView;
    std::shared_ptr<oskit::ui::Button> m_closeBtn;
};
