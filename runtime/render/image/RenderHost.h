#pragma once

namespace tavix {

class GLContext;
class ImageCache;
class Shared2dContext;

// What the render libraries need of the running game's host: the view's main GL context and the
// texture cache. The host's native context implements it; the render code never sees the host.
class RenderHost {
public:
    virtual ~RenderHost() = default;

    virtual GLContext* mainGLContext() const = 0;
    virtual ImageCache* imageCache() const = 0;
    // The off-screen target every 2D canvas draws on, made on first use.
    virtual Shared2dContext* shared2dContext() = 0;

    // The current native context's render host; null when there is no context or it has none.
    static RenderHost* current();
};

}  // namespace tavix
