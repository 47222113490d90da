/*
 * Draws the player's current picture as a texture fitted inside the view's area, centred, with
 * black where it does not reach. drawGL builds the GL program and texture on first use, clears the
 * area, asks the player to move to the due picture, uploads it only when its number changed, and
 * draws one quad. hasNewContent tells the caller a redraw has a new picture to show. The
 * destructor frees the GL objects with some context current.
 */
#include "oskit/media/VideoPlayerView.h"

#include <EGL/egl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "oskit/app/Application.h"
#include "oskit/gl/Program.h"
#include "oskit/gl/SavedDrawState.h"
#include "oskit/media/VideoPlayer.h"

namespace oskit::media {

namespace {

// Positions arrive already in normalized device coordinates, so they pass straight through.
const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_uv;
varying vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

// Alpha is forced to 1 so the picture is opaque whatever the decoded bytes hold there.
const char* kFragmentShader = R"(
precision mediump float;
varying vec2 v_uv;
uniform sampler2D u_picture;
void main() {
    gl_FragColor = vec4(texture2D(u_picture, v_uv).rgb, 1.0);
}
)";

}  // namespace

// The attributes are bound to locations 0 and 1 at link time, matching the arrays drawGL enables.
struct VideoPlayerView::GLResources {
    gl::Texture texture;
    GLuint program = 0;
    GLint sampler = -1;

    GLResources() {
        const gl::AttributeBinding bindings[] = {{0, "a_position"}, {1, "a_uv"}};
        program = gl::linkProgram(kVertexShader, kFragmentShader, bindings, 2);
        sampler = glGetUniformLocation(program, "u_picture");
    }
    ~GLResources() {
        if (program) {
            glDeleteProgram(program);
        }
    }
};

VideoPlayerView::VideoPlayerView() {
    setUserInteractionEnabled(true);
}

VideoPlayerView::~VideoPlayerView() {
    if (!m_gl) {
        return;
    }
    // The GL objects belong to the root context's sharegroup; without a context current they
    // are freed with the root context made current for the purpose.
    Application* app = Application::current();
    if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
        m_gl.reset();
    } else if (app) {
        gl::ContextScope scope(app->rootContext());
        m_gl.reset();
    } else {
        // The application and its GL objects are gone already.
        m_gl->texture.release();
        m_gl->program = 0;
    }
}

void VideoPlayerView::setPlayer(std::shared_ptr<VideoPlayer> player) {
    m_player = std::move(player);
    // Resetting the uploaded number makes upload compare against the new player's numbering.
    m_uploadedPicture = 0;
    setNeedsDisplay();
}

bool VideoPlayerView::hasNewContent() const {
    return m_player && m_player->hasDuePicture();
}

void VideoPlayerView::touchesEnded(const ui::TouchList&) {
    if (m_onTap) {
        m_onTap();
    }
}

void VideoPlayerView::upload() {
    const VideoPicture* picture = m_player->picture();
    if (!picture) {
        // A new file whose first picture has not come yet: black until it does.
        m_textureWidth = m_textureHeight = 0;
        return;
    }
    // Skipped when this picture is already in the texture; a zero m_textureWidth means the texture
    // was reset, so the picture is sent again.
    if (m_player->pictureNumber() == m_uploadedPicture && m_textureWidth) {
        return;
    }
    glBindTexture(GL_TEXTURE_2D, m_gl->texture.id());
    // RGBA rows are 4 bytes per pixel, so every row meets a 4-byte alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // A new size reallocates the texture and sets its sampling; the same size overwrites the
    // existing storage in place.
    if (picture->width != m_textureWidth || picture->height != m_textureHeight) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture->width, picture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     picture->rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        m_textureWidth = picture->width;
        m_textureHeight = picture->height;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture->width, picture->height, GL_RGBA, GL_UNSIGNED_BYTE,
                        picture->rgba.data());
    }
    m_uploadedPicture = m_player->pictureNumber();
}

void VideoPlayerView::drawGL(const ui::GLDrawArea& area) {
    if (!m_gl) {
        try {
            // On failure nothing is drawn this frame; m_gl stays null, so the next frame tries
            // again.
            m_gl = std::make_unique<GLResources>();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "oskit::media: the video view cannot draw: %s\n", error.what());
            return;
        }
    }
    gl::SavedDrawState saved;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Black where the picture does not reach.
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.x, area.y, area.width, area.height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    if (m_player) {
        m_player->advancePicture();
        upload();
    } else {
        m_textureWidth = m_textureHeight = 0;
    }
    if (!m_textureWidth || !m_textureHeight) {
        return;
    }
    // Fits inside the area keeping the aspect: 1920 × 1080 in 1000 × 500 gives scale about 0.463,
    // a 889 × 500 picture, and a left margin of 55.
    const double scale = std::min(static_cast<double>(area.width) / m_textureWidth,
                                  static_cast<double>(area.height) / m_textureHeight);
    const int width = static_cast<int>(std::lround(m_textureWidth * scale));
    const int height = static_cast<int>(std::lround(m_textureHeight * scale));
    m_pictureArea = area;
    m_pictureArea.x = area.x + (area.width - width) / 2;
    m_pictureArea.y = area.y + (area.height - height) / 2;
    m_pictureArea.width = width;
    m_pictureArea.height = height;

    // Maps target pixels to -1..1: x = 0 gives -1 and x = targetWidth gives 1.
    auto ndcX = [&](int x) { return static_cast<GLfloat>(2.0 * x / area.targetWidth - 1); };
    auto ndcY = [&](int y) { return static_cast<GLfloat>(2.0 * y / area.targetHeight - 1); };
    const GLfloat left = ndcX(m_pictureArea.x), right = ndcX(m_pictureArea.x + width);
    const GLfloat bottom = ndcY(m_pictureArea.y), top = ndcY(m_pictureArea.y + height);
    // The picture's top row is first in memory.
    const GLfloat quad[] = {left, bottom, 0, 1, right, bottom, 1, 1, left, top, 0, 0, right, top, 1, 0};
    // The viewport spans the whole target because the quad was computed against targetWidth and
    // targetHeight.
    glViewport(0, 0, area.targetWidth, area.targetHeight);
    glUseProgram(m_gl->program);
    glBindTexture(GL_TEXTURE_2D, m_gl->texture.id());
    glUniform1i(m_gl->sampler, 0);
    // With no buffer bound, the attribute pointers read the `quad` array on the stack.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), quad);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), quad + 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

}  // namespace oskit::media
