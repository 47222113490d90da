/*
 * Owns the context's audio engine and forwards frame updates, pause and resume to it. Each forward
 * does nothing until init has made an engine, and init can be called again after a failed
 * creation.
 */
#include "runtime/services/media/MediaSystem.h"

#include "runtime/services/media/AudioEngine.h"

namespace tavix {

MediaSystem::MediaSystem(NativeContext* context) : m_context(context) {}

MediaSystem::~MediaSystem() = default;

bool MediaSystem::init() {
    if (!m_engine) {
        m_engine = AudioEngine::create(m_context);
    }
    return m_engine != nullptr;
}

void MediaSystem::update(double dt) {
    if (m_engine) {
        m_engine->update(dt);
    }
}

void MediaSystem::pause() {
    if (m_engine) {
        m_engine->pause();
    }
}

void MediaSystem::resume() {
    if (m_engine) {
        m_engine->resume();
    }
}

}  // namespace tavix
