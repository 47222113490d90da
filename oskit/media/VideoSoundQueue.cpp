/*
 * Streams a video's 16-bit sound through one OpenAL source with four buffers. open makes the
 * source and buffers and marks every buffer free. append piles decoded bytes into m_waiting. pump
 * hands played buffers back to the free list, fills free buffers with 0.1 s chunks from the front
 * of m_waiting, and starts or pauses the source to match the player. clear stops the source and
 * makes every buffer free again. Every method does nothing while m_source is 0, so a queue that
 * failed to open is inert.
 */
#include "oskit/media/VideoSoundQueue.h"

#include <algorithm>

namespace oskit::media {

VideoSoundQueue::~VideoSoundQueue() {
    if (m_source) {
        alSourceStop(m_source);
        // Detaching the buffers from the stopped source lets alDeleteBuffers free them. The final
        // alGetError leaves no error behind for the thread's later checks.
        alSourcei(m_source, AL_BUFFER, 0);
        alDeleteSources(1, &m_source);
        alDeleteBuffers(kBuffers, m_buffers.data());
        alGetError();
    }
}

bool VideoSoundQueue::open(int rate, int channels) {
    if (rate <= 0 || (channels != 1 && channels != 2)) {
        return false;
    }
    // This clears any stale error, so the check below reflects only alGenSources.
    alGetError();
    alGenSources(1, &m_source);
    if (alGetError() != AL_NO_ERROR) {
        m_source = 0;
        return false;
    }
    alGenBuffers(kBuffers, m_buffers.data());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &m_source);
        m_source = 0;
        return false;
    }
    // The picture is not placed in space: the sound plays as it is.
    alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alGetError();
    m_free.assign(m_buffers.begin(), m_buffers.end());
    m_format = channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    m_rate = rate;
    // Two bytes per sample per channel: 2 for mono, 4 for stereo.
    m_frameBytes = 2 * channels;
    return true;
}

void VideoSoundQueue::append(const uint8_t* pcm, int64_t frames) {
    if (m_source && frames > 0) {
        // frames × m_frameBytes bytes are copied, so `pcm` must hold that many.
        m_waiting.insert(m_waiting.end(), pcm, pcm + frames * m_frameBytes);
    }
}

bool VideoSoundQueue::wantsMore() const {
    // About one second may wait. At 48000 Hz stereo that is 48000 × 4 = 192000 bytes.
    return m_source && m_waiting.size() < static_cast<size_t>(m_rate) * m_frameBytes;
}

bool VideoSoundQueue::overfull() const {
    // Eight seconds' worth. At 48000 Hz stereo that is 1536000 bytes.
    return m_source && m_waiting.size() >= static_cast<size_t>(m_rate) * m_frameBytes * 8;
}

void VideoSoundQueue::pump(bool playing, bool lastOfFile, float gain) {
    if (!m_source) {
        return;
    }
    // m_gain starts at -1, so the first pump always sets the listener gain.
    if (gain != m_gain) {
        alListenerf(AL_GAIN, gain);
        m_gain = gain;
    }
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        if (alGetError() == AL_NO_ERROR && buffer) {
            m_free.push_back(buffer);
        }
    }
    // Integer division truncates: at 44100 Hz stereo a chunk is 4410 × 4 = 17640 bytes.
    const size_t chunk = static_cast<size_t>(m_rate / 10) * m_frameBytes;
    // Only whole chunks go out, except that after the file's last sound the remainder goes out as
    // one short piece.
    while (!m_free.empty() && (m_waiting.size() >= chunk || (lastOfFile && !m_waiting.empty()))) {
        const size_t bytes = std::min(chunk, m_waiting.size());
        const ALuint buffer = m_free.back();
        alBufferData(buffer, m_format, m_waiting.data(), static_cast<ALsizei>(bytes), m_rate);
        alSourceQueueBuffers(m_source, 1, &buffer);
        if (alGetError() != AL_NO_ERROR) {
            // On a failure the buffer stays free and its bytes stay waiting, so the next pump
            // tries again.
            break;
        }
        m_free.pop_back();
        m_waiting.erase(m_waiting.begin(), m_waiting.begin() + static_cast<std::ptrdiff_t>(bytes));
    }
    ALint state = 0, queued = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
    // A source that ran dry stops by itself; it starts again once there is sound.
    if (playing && state != AL_PLAYING && queued > 0) {
        alSourcePlay(m_source);
    } else if (!playing && state == AL_PLAYING) {
        alSourcePause(m_source);
    }
    alGetError();
}

void VideoSoundQueue::clear() {
    if (!m_source) {
        return;
    }
    alSourceStop(m_source);
    // Detaching the buffers after the stop unqueues them all, which is why all four can be marked
    // free.
    alSourcei(m_source, AL_BUFFER, 0);
    alGetError();
    m_free.assign(m_buffers.begin(), m_buffers.end());
    m_waiting.clear();
}

}  // namespace oskit::media
