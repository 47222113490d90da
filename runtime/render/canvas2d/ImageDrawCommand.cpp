#include "runtime/render/canvas2d/ImageDrawCommand.h"

#include <algorithm>

#include "runtime/render/gl/GLState.h"
#include "runtime/render/gl/PixelTexture.h"
#include "runtime/render/image/Image.h"
#include "runtime/render/image/ImageDecoder.h"
#include "runtime/render/webgl/WebGLTexture.h"

namespace tavix {

ImageDrawCommand::ImageDrawCommand(const Vertex (&corners)[4]) {
    std::copy(corners, corners + 4, m_corners);
}

std::unique_ptr<ImageDrawCommand> ImageDrawCommand::ofImage(Image* image, const Vertex (&corners)[4]) {
    std::unique_ptr<ImageDrawCommand> command(new ImageDrawCommand(corners));
    command->m_image = ObjectRef<Image>(image);
    return command;
}

std::unique_ptr<ImageDrawCommand> ImageDrawCommand::ofTexture(WebGLTexture* texture,
                                                              const Vertex (&corners)[4]) {
    std::unique_ptr<ImageDrawCommand> command(new ImageDrawCommand(corners));
    command->m_record = ObjectRef<WebGLTexture>(texture);
    return command;
}

std::unique_ptr<ImageDrawCommand> ImageDrawCommand::ofOwnTexture(GLuint texture, const Vertex (&corners)[4]) {
    std::unique_ptr<ImageDrawCommand> command(new ImageDrawCommand(corners));
    command->m_ownTexture = texture;
    return command;
}

ImageDrawCommand::~ImageDrawCommand() {
    if (m_ownTexture) {
        GLState::deleteTexture(m_ownTexture);
    }
}

GLuint ImageDrawCommand::imageTexture(Image& image) {
    if (image.texture() > 0) {
        return static_cast<GLuint>(image.texture());
    }
    if (image.width() <= 0 || image.height() <= 0) {
        return 0;
    }
    int width = 0;
    int height = 0;
    PixelBlock pixels;
    if (image.source() == Image::SourceFile) {
        pixels = decodeImageFile(image.path(), &width, &height, GL_UNSIGNED_BYTE, 4, true, false);
    } else if (image.source() == Image::SourceMemory) {
        pixels = decodeImageMemory(image.data(), image.dataSize(), &width, &height, GL_UNSIGNED_BYTE, 4, true,
                                   false);
    }
    if (!pixels) {
        return 0;
    }
    const GLuint texture = makePixelTexture(width, height, pixels.get(), GL_LINEAR);
    image.setTexture(static_cast<int>(texture));
    return texture;
}

bool ImageDrawCommand::reach(std::array<float, 4>& out) const {
    for (const Vertex& corner : m_corners) {
        out = {std::min(out[0], corner.x), std::min(out[1], corner.y), std::max(out[2], corner.x),
               std::max(out[3], corner.y)};
    }
    return true;
}

void ImageDrawCommand::draw(QuadTarget& target) {
    GLuint texture = m_ownTexture;
    if (!texture && m_record) {
        texture = m_record->name();
    }
    if (!texture && m_image) {
        texture = imageTexture(*m_image.get());
    }
    if (!texture) {
        return;
    }
    if (m_smooth) {
        target.drawQuad(texture, m_corners);
        dropOwnTexture(target);
        return;
    }
    // The texture may be shared (an image's, another canvas's snapshot): its linear filters come
    // back. They are known, not asked of GL: an answer waits for the driver's thread, at every draw.
    target.bindTexture(texture);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    target.drawQuad(texture, m_corners);
    if (m_ownTexture) {
        dropOwnTexture(target);
        return;
    }
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void ImageDrawCommand::dropOwnTexture(QuadTarget& target) {
    if (!m_ownTexture) {
        return;
    }
    // The GL keeps the texture for the queued draw. The target's bound-texture cache must not
    // name it any more: GL may give its name to the next texture made, which would then be taken
    // as bound already.
    target.bindTexture(0);
    GLState::deleteTexture(m_ownTexture);
    m_ownTexture = 0;
}

}  // namespace tavix
