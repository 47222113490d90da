#pragma once

#include "oskit/media/AudioSession.h"

namespace tavix {

class AudioEngine;

// Hears the audio session's interruptions and the application becoming active, and hands them
// to the engine; an interruption that ends while the application is inactive is held until it
// becomes active again. Main thread.
class TavixAudioEngineSessionHandler {
public:
    explicit TavixAudioEngineSessionHandler(AudioEngine* engine);
    ~TavixAudioEngineSessionHandler();
    TavixAudioEngineSessionHandler(const TavixAudioEngineSessionHandler&) = delete;
    TavixAudioEngineSessionHandler& operator=(const TavixAudioEngineSessionHandler&) = delete;

    void handleInterruption(oskit::media::AudioSession::Interruption type);
    void handleBecameActive();
    // Stops observing.
    void destroy();
    bool resumeOnBecomingActive() const { return m_resumeOnBecomingActive; }

private:
    AudioEngine* m_engine;
    bool m_resumeOnBecomingActive = false;
    oskit::media::AudioSession::ObserverId m_interruptionObserver = 0;
    oskit::media::AudioSession::ObserverId m_activeObserver = 0;
};

}  // namespace tavix
