/*
 * Estimates how many pango worker threads hold the font map: the map's reference count minus one,
 * minus the contexts registered through trackContext that are still alive. waitUntilIdle polls
 * that estimate until it reaches zero or the time limit passes.
 */
#include "oskit/text/FontMapWorkers.h"

#include <pango/pango.h>

#include <thread>

namespace oskit::text {

namespace {

int g_liveContexts = 0;

void contextFinalized(gpointer, GObject*) {
    --g_liveContexts;
}

}  // namespace

void FontMapWorkers::trackContext(PangoContext* context) {
    ++g_liveContexts;
    g_object_weak_ref(G_OBJECT(context), contextFinalized, nullptr);
}

int FontMapWorkers::running(PangoFontMap* map) {
    const auto references = static_cast<int>(g_atomic_int_get(&G_OBJECT(map)->ref_count));
    // Example: a reference count of 4 with two live contexts gives 4 - 1 - 2 = 1 worker.
    return references - 1 - g_liveContexts;
}

bool FontMapWorkers::waitUntilIdle(PangoFontMap* map, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (running(map) > 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            // False means the limit passed while references were still held.
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace oskit::text
