/*
 * Keeps one process-wide volume in a relaxed atomic float; the setter clamps before storing,
 * readers just load it.
 */
#include "oskit/media/MediaVolume.h"

#include <algorithm>
#include <atomic>

namespace oskit::media {

namespace {
std::atomic<float> g_volume{1.0f};
}

float mediaVolume() {
    return g_volume.load(std::memory_order_relaxed);
}

void setMediaVolume(float volume) {
    g_volume.store(volume >= 0 ? std::min(volume, 1.0f) : 0.0f, std::memory_order_relaxed);
}

}  // namespace oskit::media
