#pragma once

#include <memory>
#include <string>

#include "oskit/ui/Button.h"
#include "oskit/ui/ViewController.h"

// A tab whose page is not built yet: its title, a short note and a back button that closes the
// user centre as every tab root's does.
class DVSuPlaceholderVC : public oskit::ui::ViewController {
public:
    explicit DVSuPlaceholderVC(std::string name);

    oskit::ui::Button& backBtn() const { return *m_backBtn; }

protected:
    void viewDidLoad() override;

private:
    void onBack(oskit::ui::Control&);

    std::shared_ptr<oskit::ui::Button> m_backBtn;
};
