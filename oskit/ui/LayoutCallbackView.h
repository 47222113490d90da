#pragma once

#include <functional>

#include "oskit/ui/View.h"

namespace oskit::ui {

// A plain view that lets its owner lay its subviews out (a controller's root view that keeps
// bars and content in place whenever its size changes).
class LayoutCallbackView : public View {
public:
    using View::View;
    std::function<void()> onLayout;

protected:
    void layoutSubviews() override {
        if (onLayout) {
            onLayout();
        }
    }
};

}  // namespace oskit::ui
