#pragma once

#include "runtime/dom/DomEnvironment.h"
#include "runtime/dom/HTMLCanvasElement.h"

namespace tavix {

// The DOM's view of this host's screen: window and canvas sizes live in the screen metrics, the
// main canvas is kept here for the context that installed it.
class HostDomEnvironment : public DomEnvironment {
public:
    int windowInnerWidth() const override;
    int windowInnerHeight() const override;
    void setCanvasWidth(int width) override;
    void setCanvasHeight(int height) override;
    void setCanvasStartSize(int width, int height) override;
};

}  // namespace tavix
