/*
 * Registers two observers on the shared audio session when it is built and removes them in
 * destroy, which the destructor also calls. The start of an interruption goes to the engine at
 * once as onInterruption(true). Its end goes to the engine only while the application is active;
 * otherwise a flag holds it until the next became-active report.
 */
#include "runtime/services/media/TavixAudioEngineSessionHandler.h"

#include "runtime/services/media/AudioEngine.h"

namespace tavix {

using oskit::media::AudioSession;

TavixAudioEngineSessionHandler::TavixAudioEngineSessionHandler(AudioEngine* engine) : m_engine(engine) {
    AudioSession& session = AudioSession::shared();
    // The callbacks capture this, so they must be removed before the handler dies; the destructor
    // does that through destroy.
    m_interruptionObserver =
        session.addInterruptionObserver([this](AudioSession::Interruption type) { handleInterruption(type); });
    m_activeObserver = session.addBecameActiveObserver([this] { handleBecameActive(); });
}

TavixAudioEngineSessionHandler::~TavixAudioEngineSessionHandler() {
    destroy();
}

void TavixAudioEngineSessionHandler::handleInterruption(AudioSession::Interruption type) {
    if (type == AudioSession::Interruption::Ended) {
        if (!AudioSession::shared().applicationActive()) {
            m_resumeOnBecomingActive = true;
        } else {
            m_engine->onInterruption(false);
        }
        return;
    }
    // A new interruption cancels a resume that is still waiting, so becoming active later does not
    // report an end in the middle of it.
    m_resumeOnBecomingActive = false;
    m_engine->onInterruption(true);
}

void TavixAudioEngineSessionHandler::handleBecameActive() {
    if (m_resumeOnBecomingActive) {
        m_resumeOnBecomingActive = false;
        m_engine->onInterruption(false);
    }
}

void TavixAudioEngineSessionHandler::destroy() {
    AudioSession& session = AudioSession::shared();
    if (m_interruptionObserver) {
        session.removeObserver(m_interruptionObserver);
        // Zeroing the ids makes a second destroy do nothing, for example the destructor's call
        // after an explicit one.
        m_interruptionObserver = 0;
    }
    if (m_activeObserver) {
        session.removeObserver(m_activeObserver);
        m_activeObserver = 0;
    }
}

}  // namespace tavix
