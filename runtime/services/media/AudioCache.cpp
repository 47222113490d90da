/*
 * Decodes one sound file for every player that shares it, and hands the result to the players
 * waiting on it. The constructor opens files inside the game roots once, and decode reads through
 * that open file. decode either turns the whole sound into one OpenAL buffer (PCM up to
 * kWholeDecodeLimit) or keeps three prefetched chunks for streaming, then sets the state to Ready
 * or Failed. Players register as load or play waiters. postLoadCallback queues at most one
 * runLoadCallback on the engine, which starts play waiters and sends canplay or error to load
 * waiters. The buffer is made only once the engine's output is open.
 */
#include "runtime/services/media/AudioCache.h"

#include <fcntl.h>

#include <algorithm>
#include <utility>

#include "runtime/core/Log.h"
#include "runtime/services/files/GameFileAccess.h"
#include "runtime/services/files/GameFiles.h"
#include "runtime/services/media/AudioEngine.h"
#include "runtime/services/media/AudioEvents.h"
#include "runtime/services/media/AudioPlayer.h"

namespace tavix {

AudioCache::AudioCache(AudioEngine* engine, std::string path, bool refused)
    : m_engine(engine), m_refused(refused), m_path(std::move(path)) {
    // A refused path, or one outside the roots, opens nothing here. readPath then returns m_path.
    if (m_refused || !GameFileAccess::startsInARoot(m_path)) {
        return;
    }
    m_file = GameFiles::openRegular(m_path);
    // An open that fails marks the cache refused, so decode reports a missing file.
    m_refused = !m_file;
}

std::string AudioCache::readPath() const {
    return m_file ? GameFileAccess::nameOfOpenFile(m_file.get()) : m_path;
}

std::string AudioCache::readPathHeld(UniqueFd& holder) const {
    if (!m_file) {
        return m_path;
    }
    // The duplicate belongs to the caller, so closing it leaves m_file open. When the duplicate
    // fails, the empty name makes the reader's open fail.
    holder.reset(::fcntl(m_file.get(), F_DUPFD_CLOEXEC, 0));
    return holder ? GameFileAccess::nameOfOpenFile(holder.get()) : std::string();
}

AudioCache::~AudioCache() {
    // -1 marks that no buffer was made.
    if (m_buffer != static_cast<ALuint>(-1) && alIsBuffer(m_buffer)) {
        alDeleteBuffers(1, &m_buffer);
    }
}

void AudioCache::decode() {
    m_decodeDone = false;
    m_state = StateDecoding;
    {
        oskit::media::AudioFileReader reader;
        if (decodeFrom(reader)) {
            m_state = StateReady;
        }
    }
    if (m_state != StateReady) {
        m_state = StateFailed;
        // A failed decode frees the buffer, the prefetched chunks and the samples, so nothing
        // half-made stays behind.
        if (m_buffer != static_cast<ALuint>(-1)) {
            alDeleteBuffers(1, &m_buffer);
            m_buffer = static_cast<ALuint>(-1);
        }
        for (auto& block : m_preread) {
            block = {};
        }
        m_pcm = {};
        m_bufferPending = false;
    }
    // The callback is queued even when nobody waits yet; a later waiter triggers another one.
    m_decodeDone = true;
    postLoadCallback();
}

bool AudioCache::decodeFrom(oskit::media::AudioFileReader& reader) {
    // A refused cache fails as kNoFile without touching the reader.
    const long opened = m_refused ? oskit::media::AudioFileReader::kNoFile : reader.open(readPath());
    if (opened != oskit::media::AudioFileReader::kOk) {
        // An empty path fails without a log line.
        if (!m_path.empty()) {
            logMessage(LogError, "Audio:AC Open FAILED, Error = %ld (%s: %s)", opened, m_path.c_str(),
                       oskit::media::AudioFileReader::statusText(opened).c_str());
        }
        return false;
    }
    const oskit::media::PcmFormat fileFormat = reader.fileFormat();
    // Only mono and stereo are accepted.
    if (fileFormat.channels > 2) {
        logMessage(LogError, "Audio:Unsupported Format, channel count is greater than stereo");
        return false;
    }
    m_clientFormat = fileFormat;
    m_bytesPerFrame = fileFormat.bytesPerFrame();
    const long set = reader.setClientFormat(m_clientFormat);
    if (set != oskit::media::AudioFileReader::kOk) {
        logMessage(LogError, "Audio:SetProperty FAILED, Error = %ld", set);
        return false;
    }
    const int64_t frames = reader.lengthFrames();
    // A length the file does not declare, or one no file can have, is refused rather than sized.
    if (frames < 0) {
        logMessage(LogError, "Audio:GetProperty(FileLengthFrames) FAILED, Error = %ld",
                   static_cast<long>(oskit::media::AudioFileReader::kBadFormat));
        return false;
    }
    m_lengthFrames = frames;
    // For example, 4 bytes per frame (16-bit stereo) at 44100 Hz for 10 s gives 441000 frames and
    // 1764000 bytes. That is above 1048576, so the sound is streamed.
    m_pcmBytes = frames * m_bytesPerFrame;
    m_format = fileFormat.channels > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    m_sampleRate = static_cast<int32_t>(fileFormat.sampleRate);
    m_duration = static_cast<float>(static_cast<double>(frames) / fileFormat.sampleRate);
    if (m_pcmBytes > kWholeDecodeLimit) {
        // Chunks are 0.1 s long: 44100 Hz gives 4410 frames, or 17640 bytes at 4 bytes per frame.
        // A rate below 10 Hz rounds to 0 frames and fails the decode.
        m_framesPerChunk = static_cast<uint32_t>(fileFormat.sampleRate * 0.1);
        if (m_framesPerChunk == 0) {
            return false;
        }
        m_bytesPerChunk = static_cast<uint32_t>(m_bytesPerFrame) * m_framesPerChunk;
        prereadStream(reader);
        return true;
    }
    return decodeWhole(reader);
}

void AudioCache::prereadStream(oskit::media::AudioFileReader& reader) {
    for (auto& block : m_preread) {
        block.assign(m_bytesPerChunk, 0);
        const int64_t got = reader.read(m_framesPerChunk, block.data());
        // A short read shrinks the block to the frames actually read, and an error leaves it
        // empty.
        block.resize(static_cast<size_t>(std::max<int64_t>(got, 0)) * m_bytesPerFrame);
    }
}

bool AudioCache::decodeWhole(oskit::media::AudioFileReader& reader) {
    std::vector<uint8_t> pcm(static_cast<size_t>(m_pcmBytes));
    // Pieces of 0.3 s; a declared length longer than the audio leaves the rest unread.
    const int64_t pieceFrames = std::max<int64_t>(1, static_cast<int64_t>(m_clientFormat.sampleRate * 0.3));
    int64_t offset = 0;
    while (offset < m_pcmBytes) {
        // Only whole frames that still fit in the remaining bytes are requested.
        const int64_t want = std::min<int64_t>(pieceFrames, (m_pcmBytes - offset) / m_bytesPerFrame);
        const int64_t got = want > 0 ? reader.read(want, pcm.data() + offset) : 0;
        // A read error or end of file stops the loop early.
        if (got <= 0) {
            break;
        }
        offset += got * m_bytesPerFrame;
    }
    m_bytesDecoded = offset;
    // The sound is as long as what was decoded, not as what the header claimed.
    if (offset < m_pcmBytes) {
        m_pcmBytes = offset;
        m_lengthFrames = offset / m_bytesPerFrame;
        m_duration = static_cast<float>(static_cast<double>(m_lengthFrames) / m_clientFormat.sampleRate);
    }
    m_pcm = std::move(pcm);
    m_pcm.resize(static_cast<size_t>(m_pcmBytes));
    // Stays pending until makeBuffer runs, now or at the first buffer() call.
    m_bufferPending = true;
    // Without an open output the samples wait for the first play, which opens it.
    return !m_engine->hasDevice() || makeBuffer();
}

bool AudioCache::makeBuffer() {
    m_bufferPending = false;
    // The samples are moved out, so their memory is freed when this returns, on success and on
    // failure alike.
    std::vector<uint8_t> pcm = std::exchange(m_pcm, {});
    // Clears any stale error, so only this call's error is seen.
    alGetError();
    alGenBuffers(1, &m_buffer);
    ALenum error = alGetError();
    if (error == AL_NO_ERROR) {
        alBufferData(m_buffer, m_format, pcm.data(), static_cast<ALsizei>(m_pcmBytes), m_sampleRate);
        error = alGetError();
    } else {
        // A failed alGenBuffers leaves -1, which the destructor and decode treat as no buffer.
        m_buffer = static_cast<ALuint>(-1);
    }
    if (error != AL_NO_ERROR) {
        logMessage(LogError, "Audio:Attaching audio to buffer FAILED: %x", error);
        return false;
    }
    return true;
}

ALuint AudioCache::buffer() {
    // When the output cannot open, the samples stay pending and -1 is returned.
    if (m_bufferPending && m_engine->openOutput()) {
        makeBuffer();
    }
    return m_buffer;
}

void AudioCache::addLoadWaiter(AudioPlayer* player) {
    m_loadWaiters.push_back(player);
    // A waiter added after the decode finished is answered by a newly queued callback.
    if (m_state == StateReady || m_state == StateFailed) {
        postLoadCallback();
    } else if (m_state != StateNew && m_state != StateDecoding) {
        logMessage(LogError, "Audio:LoadCB Invalid state: %d", m_state);
    }
}

void AudioCache::addPlayWaiter(AudioPlayer* player) {
    m_playWaiters.push_back(player);
    if (m_state == StateReady || m_state == StateFailed) {
        postLoadCallback();
    } else if (m_state != StateNew && m_state != StateDecoding) {
        logMessage(LogError, "Audio:PlayCB Invalid state: %d", m_state);
    }
}

void AudioCache::removeWaiter(AudioPlayer* player) {
    std::erase(m_playWaiters, player);
    std::erase(m_loadWaiters, player);
}

void AudioCache::postLoadCallback() {
    // Many waiters added before the queued call runs share that one run.
    if (m_callbacksPosted) {
        return;
    }
    m_callbacksPosted = true;
    m_engine->post([this] { runLoadCallback(); });
}

void AudioCache::runLoadCallback() {
    // Cleared first, so a waiter added by a callback below queues a new run.
    m_callbacksPosted = false;
    if (m_state != StateReady && m_state != StateFailed) {
        logMessage(LogError, "Audio:LoadCB Invalid state: %d", m_state);
        return;
    }
    const bool ready = m_state == StateReady;
    // A start or an owner's event may destroy players still listed: each is checked before use.
    std::vector<AudioPlayer*> players = std::exchange(m_playWaiters, {});
    if (ready) {
        for (AudioPlayer* player : players) {
            if (m_engine->isLivePlayer(player)) {
                player->startPlayback();
            }
        }
    }
    // Load waiters are answered after the play waiters have started.
    players = std::exchange(m_loadWaiters, {});
    for (AudioPlayer* player : players) {
        if (m_engine->isLivePlayer(player) && player->owner()) {
            player->owner()->audioEvent(player, ready ? AudioEventCanplay : AudioEventError);
        }
    }
}

size_t AudioCache::memoryUsage() const {
    // A rough size: the object plus the capacity of its strings and sample vectors.
    size_t bytes = sizeof(*this) + m_path.capacity() + m_pcm.capacity();
    for (const auto& block : m_preread) {
        bytes += block.capacity();
    }
    return bytes;
}

}  // namespace tavix
