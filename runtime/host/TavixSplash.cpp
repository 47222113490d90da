/*
 * Finish starts a fade from full alpha. Each unpaused draw then lowers alpha by dt over half a
 * second, stopping at 0.
 */
#include "runtime/host/TavixSplash.h"

#include "runtime/core/NativeOptions.h"

namespace tavix {

namespace {

constexpr float kFadeSeconds = 0.5f;

}  // namespace

TavixSplash::TavixSplash() : m_logo(getIntOption("tavix.logo", 0)) {}

void TavixSplash::draw(GLContext*, float dt) {
    if (m_paused || !m_fading || m_alpha <= 0) {
        return;
    }
    // At 60 frames a second, alpha falls by about 0.033 per frame.
    m_alpha -= dt / kFadeSeconds;
    if (m_alpha < 0) {
        m_alpha = 0;
    }
}

void TavixSplash::finish() {
    m_alpha = 1.0f;
    m_fading = true;
}

void TavixSplash::resume() {
    m_paused = false;
    if (m_keep) {
        m_alpha = 1.0f;
    }
}

}  // namespace tavix
