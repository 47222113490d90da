#pragma once

namespace tavix {

class GLContext;

// The start-up logo in its smallest form: it keeps the fade state the frame step drives (shown,
// fading out after the first drawn frame, paused) but has no picture of its own yet.
class TavixSplash {
public:
    TavixSplash();

    void draw(GLContext* context, float dt);
    void finish();
    void pause() { m_paused = true; }
    void resume();

    int logo() const { return m_logo; }
    bool isFading() const { return m_fading; }
    bool isPaused() const { return m_paused; }
    float alpha() const { return m_alpha; }

private:
    int m_logo = 0;
    float m_alpha = 1.0f;
    float m_scale = 1.0f;
    bool m_fading = false;
    bool m_paused = false;
    bool m_keep = false;
};

}  // namespace tavix
