#pragma once

namespace oskit::media {

// The device's media volume, 0 to 1 (1 at start): one setting for the whole process that every
// sound of the media player and the game's audio is scaled by. Any thread.
float mediaVolume();
// Values outside 0..1 are clamped; NaN counts as 0.
void setMediaVolume(float volume);

}  // namespace oskit::media
