#pragma once

#include "oskit/ui/View.h"
#include "oskit/ui/ViewController.h"
#include "oskit/ui/Window.h"

namespace oskit::ui {

// A container that takes no touches itself: only its subviews do, and touches on empty parts of it
// go on to what lies below (the game's view under the view layer).
class PassThroughView : public View {
public:
    using View::View;
    View* hitTest(Point p) override {
        View* hit = View::hitTest(p);
        return hit == this ? nullptr : hit;
    }
};

// A root controller whose view is a PassThroughView: the window's base when the game is drawn
// below the view layer, so controllers can be presented over the game.
class PassThroughViewController : public ViewController {
protected:
    void loadView() override {
        Window* w = window();
        setView(std::make_shared<PassThroughView>(w ? w->bounds() : Rect(0, 0, 320, 480)));
    }
};

}  // namespace oskit::ui
