#pragma once

#include "oskit/ui/View.h"

namespace oskit::ui {

// Where a GL content view draws: a rectangle of the bound framebuffer in pixels, origin at the
// bottom left as GL counts, and the size of the whole framebuffer.
struct GLDrawArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int targetWidth = 0;
    int targetHeight = 0;
};

// A view whose content GL draws straight into the frame (a playing video) instead of cairo into
// the view layer: pictures that change every frame are not worth a redraw and upload of the whole
// layer. The layer keeps the view's rectangle clear, so what lies under the view in the tree does
// not show over it, and the window host draws the view's content under the layer each frame;
// subviews (controls) are drawn by the layer as usual, over it.
class GLContentView : public View {
public:
    using View::View;

    GLContentView* asGLContent() override { return this; }
    // Draws into `area` of the bound framebuffer, with the application's root context (or one of
    // its sharegroup) current. Leaves the GL state as it found it, unless the state is lent
    // (gl::Context::lendState).
    virtual void drawGL(const GLDrawArea& area) = 0;
    // Whether there is a picture not yet drawn: a host draws a frame for it even when the game
    // below presents none.
    virtual bool hasNewContent() const { return false; }
};

}  // namespace oskit::ui
