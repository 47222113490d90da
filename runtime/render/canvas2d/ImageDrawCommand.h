#pragma once

#include <GLES2/gl2.h>

#include "runtime/core/ObjectRef.h"
#include "runtime/render/vector/RenderParams.h"

namespace tavix {

class Image;
class WebGLTexture;

// An image queued in a canvas frame, drawn as one quad of four (x, y, u, v) corners from one of:
// a texture of its own (written-back pixels, deleted after the draw), a texture record (another
// canvas's snapshot), or an image whose texture is made from its pixels on first use. Every
// texture but its own has linear filters, which a draw without smoothing gives back.
class ImageDrawCommand final : public QueuedDrawCommand {
public:
    static std::unique_ptr<ImageDrawCommand> ofImage(Image* image, const Vertex (&corners)[4]);
    static std::unique_ptr<ImageDrawCommand> ofTexture(WebGLTexture* texture, const Vertex (&corners)[4]);
    // Takes `texture` and deletes it once drawn (or with the command, if never drawn).
    static std::unique_ptr<ImageDrawCommand> ofOwnTexture(GLuint texture, const Vertex (&corners)[4]);
    ~ImageDrawCommand() override;

    // Off: the texture is sampled at its nearest texel for this draw.
    void setSmoothing(bool smooth) { m_smooth = smooth; }
    void draw(QuadTarget& target) override;
    bool reach(std::array<float, 4>& out) const override;

    // The 2D renderer's texture of an image, made from its pixels (premultiplied) on first use; 0
    // when they cannot be decoded.
    static GLuint imageTexture(Image& image);

private:
    explicit ImageDrawCommand(const Vertex (&corners)[4]);
    // Deletes the texture of its own once drawn, unbinding it through the target first.
    void dropOwnTexture(QuadTarget& target);

    GLuint m_ownTexture = 0;
    ObjectRef<WebGLTexture> m_record;
    ObjectRef<Image> m_image;
    Vertex m_corners[4];
    bool m_smooth = true;
};

}  // namespace tavix
