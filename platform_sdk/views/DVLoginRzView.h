#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "oskit/ui/Button.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TextField.h"
#include "platform_sdk/core/DVLoginResponses.h"

// The real-name form (legal name and identity-card number) shown after a login whose reply asks
// for verification, and by the user centre for players who verify later. It sends the check,
// updates the stored real-name state (and the login reply it belongs to) and reports through
// rzBlock. When the reply makes verification mandatory the form has no close button.
class DVLoginRzView : public oskit::ui::View, public oskit::ui::TextFieldDelegate {
public:
    static constexpr const char* kNibName = "DVLoginRzView";
    static constexpr double kWidth = 300;
    static constexpr double kHeight = 310;
    // Leading offset of the commit button: alone across the form, or beside the close button.
    static constexpr double kCommitLeftAlone = 15;
    static constexpr double kCommitLeftBeside = 157.5;

    DVLoginRzView();

    // The login reply the form belongs to (shared with the login window, which reads what a
    // successful check wrote into it); setting it shows or hides the close button.
    const std::shared_ptr<LoginResult>& loginData() const { return m_loginData; }
    void setLoginData(std::shared_ptr<LoginResult> loginData);

    // Called when the form is done: after a successful check, or closed (unless on a cover).
    void setRzBlock(std::function<void()> block) { m_rzBlock = std::move(block); }
    // Asked to show the anti-addiction details.
    void setGoToDetail(std::function<void()> block) { m_goToDetail = std::move(block); }
    // Kept for the owner; the form's own actions never call it.
    void setGoToReceive(std::function<void(const std::string& url)> block) { m_goToReceive = std::move(block); }
    const std::function<void(const std::string&)>& goToReceive() const { return m_goToReceive; }
    // The form sits on a cover view that goes with it (the user centre); closing then calls nothing.
    bool isShowCover() const { return m_isShowCover; }
    void setIsShowCover(bool cover) { m_isShowCover = cover; }

    // Checks the fields, sends the verification; success updates the store and removes the form.
    void doCommit();
    // Clears both fields and removes the form (and its cover, or calls rzBlock).
    void doClose();
    // Calls goToDetail when set.
    void showDetail();
    // Opens the box-app address the login reply carried.
    void doReceive();

    oskit::ui::TextField& nameF() const { return *m_nameF; }
    oskit::ui::TextField& codeF() const { return *m_codeF; }
    oskit::ui::Button& closeBtn() const { return *m_closeBtn; }
    oskit::ui::Button& commitBtn() const { return *m_commitBtn; }
    oskit::ui::Button& detailBtn() const { return *m_detailBtn; }
    double rzBtnLeft() const { return m_rzBtnLeft; }

    bool textFieldShouldReturn(oskit::ui::TextField& field) override;
    void touchesBegan(const oskit::ui::TouchList& touches) override;

protected:
    void layoutSubviews() override;

private:
    // Clears the fields and leaves the screen (with the cover when there is one).
    void finish();

    std::shared_ptr<LoginResult> m_loginData;
    std::function<void()> m_rzBlock;
    std::function<void()> m_goToDetail;
    std::function<void(const std::string&)> m_goToReceive;
    bool m_isShowCover = false;
    // A verification is on its way; the form's showings so far (a reply belongs to the one it was
    // sent from).
    bool m_verifying = false;
    std::uint64_t m_shown = 0;
    double m_rzBtnLeft = kCommitLeftBeside;
    std::shared_ptr<oskit::ui::Label> m_titleL;
    std::shared_ptr<oskit::ui::Label> m_tipL;
    std::shared_ptr<oskit::ui::TextField> m_nameF;
    std::shared_ptr<oskit::ui::TextField> m_codeF;
    std::shared_ptr<oskit::ui::Button> m_detailBtn;
    std::shared_ptr<oskit::ui::Button> m_closeBtn;
    std::shared_ptr<oskit::ui::Button> m_commitBtn;
};
