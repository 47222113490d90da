#pragma once

#include <memory>

#include "oskit/ui/ViewController.h"

namespace tavix {

// A view controller whose view is the runtime's root view, for a host that has no controller of its
// own to hand to the front (initWithViewController).
class TavixGameViewController : public oskit::ui::ViewController {
public:
    explicit TavixGameViewController(std::shared_ptr<oskit::ui::View> rootView)
        : m_rootView(std::move(rootView)) {}

protected:
    void loadView() override { setView(m_rootView); }

private:
    std::shared_ptr<oskit::ui::View> m_rootView;
};

}  // namespace tavix
