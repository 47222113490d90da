#pragma once

#include <memory>

namespace tavix {

class AudioEngine;
class NativeContext;

// The context's media: the audio engine, made by init and driven, paused and resumed with the
// context. Main thread.
class MediaSystem {
public:
    explicit MediaSystem(NativeContext* context);
    ~MediaSystem();
    MediaSystem(const MediaSystem&) = delete;
    MediaSystem& operator=(const MediaSystem&) = delete;

    // Makes the engine if there is none; whether there is one.
    bool init();
    void update(double dt);
    void pause();
    void resume();
    AudioEngine* engine() const { return m_engine.get(); }

private:
    NativeContext* m_context;
    std::unique_ptr<AudioEngine> m_engine;
};

}  // namespace tavix
