#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>

namespace tavix {

class GLContext;

// The start-up logo: a picture centred over the game view that fades in, holds, and fades out once
// the game has drawn its first frame. It draws with GL objects of its own after the main canvas and
// leaves the GL state as the context's mirror records it. Main thread only, inside the frame step.
class TavixSplash {
public:
    // Option "tavix.logo": bit 0 shows the logo, bit 1 keeps its GL objects over pause and after it ends.
    static constexpr int kShow = 1;
    static constexpr int kKeepObjects = 2;
    // Seconds of fade in, and the time at which the hold ends.
    static constexpr float kFadeInEnd = 1.0f;
    static constexpr float kHoldEnd = 2.0f;

    TavixSplash();
    ~TavixSplash();
    TavixSplash(const TavixSplash&) = delete;
    TavixSplash& operator=(const TavixSplash&) = delete;

    // Called every frame after the main canvas; `dt` is the frame's time step in seconds.
    void draw(GLContext* context, float dt);
    // The game drew its first frame: fade out from full alpha.
    void finish();
    void pause() { m_paused = true; }
    void resume();

    // The logo picture; the application bundle's "logo.png" unless set.
    static std::string imagePath();
    static void setImagePath(std::string path);

    int options() const { return m_options; }
    bool isFading() const { return m_fading; }
    bool isPaused() const { return m_paused; }
    bool clearsBackground() const { return m_clearBackground; }
    float alpha() const { return m_alpha; }
    float elapsed() const { return m_elapsed; }
    // The alpha the last draw gave the shader, and whether that draw drew at all.
    float drawnAlpha() const { return m_drawnAlpha; }
    bool drewLastFrame() const { return m_drewLastFrame; }
    bool hasGLObjects() const {
        return m_texture || m_program || m_buffer || m_vertexShader || m_fragmentShader;
    }
    float quadWidth() const { return m_quadWidth; }
    float quadHeight() const { return m_quadHeight; }
    float quadX() const { return m_quadX; }
    float quadY() const { return m_quadY; }

    // The quad for a `textureWidth` x `textureHeight` logo on a `screenWidth` x `screenHeight` screen:
    // 0.6 of the shorter side, aspect kept, centred.
    void layoutQuad(int textureWidth, int textureHeight, int screenWidth, int screenHeight);

private:
    bool createGLObjects();
    void createTexture();
    void deleteGLObjects();

    int32_t m_options = 0;
    bool m_fading = false;
    bool m_clearBackground = true;
    bool m_paused = false;
    float m_alpha = 0;
    float m_elapsed = -1;
    GLuint m_texture = 0;
    int32_t m_textureWidth = 0;
    int32_t m_textureHeight = 0;
    GLuint m_program = 0;
    GLuint m_vertexShader = 0;
    GLuint m_fragmentShader = 0;
    GLuint m_buffer = 0;
    GLint m_positionLocation = 0;
    GLint m_coordLocation = 0;
    GLint m_alphaLocation = 0;
    float m_quadWidth = 0;
    float m_quadHeight = 0;
    float m_quadX = 0;
    float m_quadY = 0;

    // The context the GL objects live in, made current to delete them outside a draw.
    GLContext* m_context = nullptr;
    float m_drawnAlpha = 0;
    bool m_drewLastFrame = false;
};

}  // namespace tavix
