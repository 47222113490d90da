#pragma once

#include <chrono>

typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoContext PangoContext;

namespace oskit::text {

// Pango 1.50 matches and sorts the fonts of each new font request on threads of its own, each
// holding a reference to the font map until it ends. One that outlives the map's cached references
// frees its entry from the map's pattern table without a lock; when the main thread clears the
// map's caches meanwhile (after a font file is added or the configuration changes), the two meet
// in that table and the process crashes, about once in a few hundred clears. A clear is safe only
// while no such thread runs, which the map's reference count tells: the threads' references are
// all but the owner's one and those of the contexts made on the map. Main thread only.
class FontMapWorkers {
public:
    // Counts `context` (made on the map) until it is finalized.
    static void trackContext(PangoContext* context);
    // The references to `map` that pango's threads hold now.
    static int running(PangoFontMap* map);
    // Waits until running(map) is 0, for at most `limit`; whether it became 0.
    static bool waitUntilIdle(PangoFontMap* map, std::chrono::milliseconds limit);
};

}  // namespace oskit::text
