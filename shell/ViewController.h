#pragma once

#include <memory>

#include "oskit/ui/ViewController.h"

// The root view controller: its view is the runtime's view (the container of the GL view).
class ViewController : public oskit::ui::ViewController {
public:
    // initWithEAGLView: the given view becomes the controller's view.
    explicit ViewController(std::shared_ptr<oskit::ui::View> eaglView);

    bool prefersStatusBarHidden() const { return true; }
    bool shouldAutorotate() const override { return true; }
    // Portrait and both landscapes, not upside down (26).
    int supportedInterfaceOrientations() const override { return kOrientations; }
    static constexpr int kOrientations = 26;

protected:
    void loadView() override;

private:
    std::shared_ptr<oskit::ui::View> m_eaglView;
};
