#pragma once

#include <memory>
#include <string>

#include "oskit/ui/Label.h"
#include "oskit/ui/TextField.h"
#include "oskit/ui/ViewController.h"

// Base of the SDK's login window, payment centre and web payment page: the SDK's back item on the
// left, a bold title label made at every appearance, and text fields that give up the keyboard
// on a line feed. A touch on the view's background ends editing.
class DVBaseVC : public oskit::ui::ViewController, public oskit::ui::TextFieldDelegate {
public:
    static constexpr int kTitleViewTag = 10001;

    // Puts the text into the current title label and makes the label the title view (nothing
    // before the first appearance: there is no label yet).
    void setTitle(std::string title) override;
    void hiddenNavBar(bool hidden);
    // A clear 120 x 30 container (tag 10001) with the title and a 20 x 20 image left of it.
    void SetBarTitleViewWithTitle(const std::string& title, oskit::ui::ImagePtr image);
    void createLeftItem();
    void hiddenLeftBtn();
    // Back: dismisses the navigation controller when this is its only controller, else pops.
    virtual void popAction();
    const std::shared_ptr<oskit::ui::Label>& titlelable() const { return m_titlelable; }

    bool shouldChangeCharacters(oskit::ui::TextField& field, oskit::ui::TextRange range,
                                const std::string& replacement) override;
    bool textFieldShouldBeginEditing(oskit::ui::TextField&) override { return true; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void onBack(oskit::ui::Control&) { popAction(); }

    std::shared_ptr<oskit::ui::Label> m_titlelable;
};
