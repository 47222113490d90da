/*
 * Keeps the registered text measurer in one file-level pointer and forwards width and cut queries
 * to it; registering simply overwrites that pointer.
 */
#include "runtime/render/displaylist/TextMeasure.h"

#include "runtime/core/Log.h"

namespace tavix {

namespace {

TextMeasurer* g_measurer = nullptr;

}  // namespace

void setTextMeasurer(TextMeasurer* measurer) {
    g_measurer = measurer;
}

TextMeasurer* textMeasurer() {
    return g_measurer;
}

float sys_measureTextWidth(const std::string& text, const std::string& font, bool bold, bool italic, float size) {
    if (!g_measurer) {
        logMessage(LogError, "sys_measureTextWidth: renderer is null");
        return 10;
    }
    return g_measurer->measureTextWidth(text, font, bold, italic, size);
}

int32_t sys_cutTextWithWidth(const std::string& text, const std::string& font, bool bold, bool italic,
                             float width, float size) {
    if (!g_measurer) {
        logMessage(LogError, "sys_cutTextWithWidth: renderer is null");
        // With 1, the cut path of layOutElement still places a byte per turn, so its loop keeps
        // advancing.
        return 1;
    }
    return g_measurer->cutTextWithWidth(text, font, bold, italic, width, size);
}

}  // namespace tavix
