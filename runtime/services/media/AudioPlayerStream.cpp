// The streaming thread of an AudioPlayer: keeps three 0.1 s buffers queued on the player's
// source, refilling each one the source has played from a reader of its own.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "oskit/media/AudioFileReader.h"
#include "runtime/core/Log.h"
#include "runtime/services/media/AudioCache.h"
#include "runtime/services/media/AudioPlayer.h"

namespace tavix {

namespace {

constexpr auto kRefillInterval = std::chrono::milliseconds(75);

}  // namespace

void AudioPlayer::runStream(int64_t startFrame) {
    // Calls currentThreadLogId on entry to the stream thread, before any of its work.
    currentThreadLogId();
    // What the thread needs of the cache, copied while the main thread waits in startPlayback.
    UniqueFd held;
    const std::string path = m_cache->readPathHeld(held);
    const oskit::media::PcmFormat format = m_cache->clientFormat();
    const double rate = format.sampleRate;
    const float duration = m_cache->duration();
    const int64_t framesPerChunk = m_cache->framesPerChunk();
    const int bytesPerFrame = m_cache->bytesPerFrame();
    const ALuint source = m_source;

    oskit::media::AudioFileReader reader;
    std::vector<uint8_t> block(static_cast<size_t>(framesPerChunk) * bytesPerFrame);
    const long opened = reader.open(path);
    // If the reader cannot open the file or set the format, or there is no source, the thread
    // skips the loop and only marks itself done.
    bool finished = opened != oskit::media::AudioFileReader::kOk ||
                    reader.setClientFormat(format) != oskit::media::AudioFileReader::kOk || source == 0;
    if (opened != oskit::media::AudioFileReader::kOk) {
        logMessage(LogError, "Audio:AP Open FAILED, Error = %ld", opened);
    }
    auto fill = [&](int index, int64_t frames) {
        fillBuffer(index, block.data(), frames * bytesPerFrame, 8);
    };
    // A nonzero startFrame means the main thread has already queued the pre-read chunks and
    // started the source.
    if (!finished && startFrame != 0) {
        reader.seek(startFrame);
    } else if (!finished) {
        m_seekPending = false;
        float position = m_position;
        // Too close to the end to play, a stream restarts from 0 if it loops and otherwise
        // finishes (3 frames at 44100 Hz is about 68 µs).
        if (position >= duration || rate * (duration - position) <= 3) {
            position = 0;
            m_position = 0;
            finished = !m_loop;
        }
        if (!finished) {
            reader.seek(static_cast<int64_t>(rate * position));
            const int64_t frames =
                std::min<int64_t>(static_cast<int64_t>(rate * (duration - position) / 3), framesPerChunk);
            for (int i = 0; i < 3; ++i) {
                const int64_t got = std::max<int64_t>(reader.read(frames, block.data()), 0);
                fill(i, got);
            }
            queueAllBuffers();
            alSourcePlay(source);
        }
    }
    float mark = 0;
    while (!finished && !m_stopped) {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        // A source that ran dry before the end (the thread was late) is refilled and started
        // again; one that played what it had at the end of the file stays stopped.
        if (state == AL_PLAYING || state == AL_STOPPED) {
            ALint processed = 0;
            alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
            int refilled = 0;
            for (ALint n = 0; n < processed && !finished; ++n) {
                // A seek is applied at the next processed buffer; buffers already queued still
                // play the old audio.
                if (m_seekPending.exchange(false)) {
                    if (duration <= m_position) {
                        m_position = 0;
                        finished = !m_loop;
                        if (finished) {
                            break;
                        }
                    }
                    reader.seek(static_cast<int64_t>(rate * m_position));
                } else {
                    // The position advances 0.1 s per buffer refilled rather than being read from
                    // the source, and a play that does not loop holds it at the duration.
                    float position = m_position + 0.1f;
                    if (position > duration) {
                        position = m_loop ? 0 : duration;
                    }
                    m_position = position;
                    // A time update is flagged each time the position has moved more than 0.3 s
                    // from the last mark.
                    if (std::fabs(position - mark) > 0.3f) {
                        mark = position;
                        m_timeUpdatePending = true;
                    }
                }
                int64_t got = reader.read(framesPerChunk, block.data());
                if (got <= 0) {
                    // At the end of the file a play that does not loop stops refilling, and the
                    // buffers still queued play out.
                    if (!m_loop) {
                        finished = true;
                        break;
                    }
                    reader.seek(0);
                    got = std::max<int64_t>(reader.read(framesPerChunk, block.data()), 0);
                }
                ALuint buffer = 0;
                alSourceUnqueueBuffers(source, 1, &buffer);
                // The unqueued name is matched to its slot so the same buffer is refilled and
                // queued again.
                const int index = buffer == m_buffers[0] ? 0 : buffer == m_buffers[1] ? 1 : 2;
                fill(index, got);
                alSourceQueueBuffers(source, 1, &m_buffers[index]);
                alGetError();
                ++refilled;
            }
            // A source that ran dry is started again only if it got fresh data.
            if (state == AL_STOPPED && refilled > 0) {
                alSourcePlay(source);
            }
        }
        std::unique_lock<std::mutex> hold(m_lock);
        // m_stopped is checked under m_lock, so a notify from endStreamThread cannot be missed,
        // and the wait ends at once on a stop.
        if (m_stopped || finished) {
            break;
        }
        m_wake.wait_for(hold, kRefillInterval);
    }
    // This is set last; checkEnded treats a stopped stream as ended only after it.
    m_threadDone = true;
}

}  // namespace tavix
