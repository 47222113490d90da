/*
 * Creates a 2D RGBA texture and fills it through GLState, so the recorded state follows every bind
 * and parameter set here.
 */
#include "runtime/render/gl/PixelTexture.h"

#include "runtime/render/gl/GLState.h"

namespace tavix {

GLuint makePixelTexture(int width, int height, const void* rgba, GLint filter) {
    const GLuint texture = GLState::genTexture();
    GLState::bindTexture(GL_TEXTURE_2D, texture);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Four-byte pixels make every row a multiple of 4 bytes, so this alignment reads them with no
    // padding whatever alignment was set before.
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 4);
    GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return texture;
}

}  // namespace tavix
