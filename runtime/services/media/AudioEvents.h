#pragma once

namespace tavix {

class AudioPlayer;

// What the engine reports to the element that owns a player.
enum AudioEvent : int {
    AudioEventCanplay = 0,
    AudioEventEnd = 1,
    AudioEventError = 2,
    AudioEventTimeUpdate = 3,
    AudioEventPlay = 4,
    AudioEventPause = 5,
    AudioEventStop = 6,
    AudioEventWaiting = 7,
    AudioEventSeeking = 8,
    AudioEventSeeked = 9,
};

// The owner of a player: the script's audio element, or a test's stand-in.
class AudioPlayerOwner {
public:
    virtual ~AudioPlayerOwner() = default;
    virtual void audioEvent(AudioPlayer* player, int code) = 0;
    // The engine pauses the owner as the script would (mini-game mode, host pause).
    virtual void pauseForHost() = 0;
};

}  // namespace tavix
