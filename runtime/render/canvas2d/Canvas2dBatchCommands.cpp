// The batched 2D commands: each id runs the 2D context operation of the same name with its words.
#include "runtime/render/canvas2d/Canvas2dBatchCommands.h"

#include <glib.h>

#include <array>
#include <string>

#include "runtime/render/canvas2d/Canvas2dContext.h"
#include "runtime/render/image/ImageSystem.h"
#include "runtime/render/webgl/GLBatch.h"

namespace tavix {

namespace {

using C = Canvas2dContext;
using Words = Batch2dCommand;
using Handler = void (*)(C&, const Words&);

// drawImage (3027): the form count n, the image's id, then n - 1 numbers; another n does nothing.
void drawImage(C& c, const Words& w) {
    // Word 1 is looked up in the image registry, and the result goes to drawImage even when the
    // lookup finds nothing. For example, the words 5, 12, 10, 20, 64, 32 draw image 12 with the
    // four numbers 10, 20, 64, 32.
    Image* image = ImageSystem::find(w.u(1));
    switch (w.u(0)) {
        case 3:
            c.drawImage(image, w.f(2), w.f(3));
            break;
        case 5:
            c.drawImage(image, w.f(2), w.f(3), w.f(4), w.f(5));
            break;
        case 9:
            c.drawImage(image, w.f(2), w.f(3), w.f(4), w.f(5), w.f(6), w.f(7), w.f(8), w.f(9));
            break;
        default:
            break;
    }
}

// Commands 3001-3044 by id - 3001; the unassigned ids never reach here. rotate takes its angle in
// double, two words.
const std::array<Handler, 44> kHandlers = {{
    [](C& c, const Words& w) { c.rotate(w.d(0)); },
    [](C& c, const Words& w) { c.scale(w.f(0), w.f(1)); },
    [](C& c, const Words& w) { c.translate(w.f(0), w.f(1)); },
    [](C& c, const Words& w) { c.transform(w.f(0), w.f(1), w.f(2), w.f(3), w.f(4), w.f(5)); },
    [](C& c, const Words& w) { c.setTransform(w.f(0), w.f(1), w.f(2), w.f(3), w.f(4), w.f(5)); },
    [](C& c, const Words&) { c.save(); },
    [](C& c, const Words&) { c.restore(); },
    nullptr,                                    // 3008
    [](C&, const Words&) {},                    // copyTexImage2DToCurrentTexture: no effect
    [](C&, const Words&) {},                    // copyTexSubImage2DToCurrentTexture: no effect
    [](C& c, const Words&) { c.beginPath(); },  // 3011
    [](C& c, const Words&) { c.closePath(); },
    [](C& c, const Words& w) { c.moveTo(w.f(0), w.f(1)); },
    [](C& c, const Words& w) { c.lineTo(w.f(0), w.f(1)); },
    [](C& c, const Words& w) { w.u(0) == 1 ? c.fillEvenOdd() : c.fill(); },  // 3015: the rule, 1 even-odd
    nullptr,                                                                 // 3016
    [](C& c, const Words&) { c.stroke(); },
    [](C& c, const Words& w) { c.bezierCurveTo(w.f(0), w.f(1), w.f(2), w.f(3), w.f(4), w.f(5)); },
    [](C& c, const Words& w) { c.quadraticCurveTo(w.f(0), w.f(1), w.f(2), w.f(3)); },
    [](C& c, const Words& w) { c.arc(w.u(5) == 1, w.f(0), w.f(1), w.f(2), w.f(3), w.f(4)); },  // 3020
    nullptr,                                                                                   // 3021
    [](C& c, const Words& w) { c.setFontPath(w.text); },                                       // 3022
    nullptr,                                                                                   // 3023
    [](C& c, const Words& w) { c.setTextBaseline(w.text); },                                   // 3024
    [](C& c, const Words& w) { c.setTextAlign(w.text); },                                      // 3025
    nullptr,                                                                                   // 3026
    drawImage,                                                                                 // 3027
    [](C& c, const Words& w) { c.setGlobalAlpha(w.f(0)); },                                    // 3028
    [](C& c, const Words& w) { c.setFillColor(w.u(0)); },                                      // 3029
    [](C& c, const Words& w) { c.setLineWidth(w.f(0)); },    // 3030: a float, fractions kept
    [](C& c, const Words& w) { c.setLineCap(w.i(0)); },      // 3031
    [](C& c, const Words& w) { c.setStrokeColor(w.u(0)); },  // 3032
    [](C& c, const Words& w) { c.setFontInfo(w.u(1) == 1, w.u(2) == 1, w.f(0)); },  // 3033
    [](C& c, const Words& w) { c.clearRect(w.f(0), w.f(1), w.f(2), w.f(3)); },      // 3034
    [](C& c, const Words& w) { w.u(0) == 1 ? c.clipEvenOdd() : c.clip(); },         // 3035: as 3015
    [](C& c, const Words& w) { c.fillRect(w.f(0), w.f(1), w.f(2), w.f(3)); },       // 3036
    [](C& c, const Words& w) { c.rect(w.f(0), w.f(1), w.f(2), w.f(3)); },           // 3037
    [](C& c, const Words& w) { c.strokeText(w.text, w.f(0), w.f(1), w.f(2)); },     // 3038
    [](C& c, const Words& w) { c.fillText(w.text, w.f(0), w.f(1), w.f(2)); },       // 3039
    nullptr,                                                                        // 3040
    [](C& c, const Words& w) { c.setCanvasWidth(w.i(0)); },                         // 3041
    [](C& c, const Words& w) { c.setCanvasHeight(w.i(0)); },                        // 3042
    [](C& c, const Words&) { c.setPathAside(); },                                   // 3043
    [](C& c, const Words&) { c.bringPathBack(); },                                  // 3044
}};

// A record offered to a context that is not 2D is not kept, and the unique_ptr frees it when this
// function returns.
void adoptRecord(CanvasContext* context, std::unique_ptr<BatchContextRecord> record) {
    if (auto* canvas = dynamic_cast<Canvas2dContext*>(context)) {
        canvas->setBatchRecord(std::move(record));
    }
}

// A command is run only for a 2D context with an id from 3001 to 3044. For example, id 3008 maps
// to index 7, which holds null, so it is ignored. Id 3045 fails the range check.
void run(CanvasContext* context, const Batch2dCommand& command) {
    auto* canvas = dynamic_cast<Canvas2dContext*>(context);
    if (!canvas || command.id < 3001 || command.id >= 3001 + kHandlers.size()) {
        return;
    }
    const Handler handler = kHandlers[command.id - 3001];
    if (!handler) {
        return;
    }
    // A text is the bytes the script wrote, which the text engine takes as UTF-8 only: bytes that
    // are none become U+FFFD, as a decoder of the page's text would make them.
    if (!g_utf8_validate(command.text.data(), static_cast<gssize>(command.text.size()), nullptr)) {
        // g_utf8_make_valid returns a new buffer, which is copied into a std::string and freed.
        // The handler then gets a copy of the command with the same id, buffer, first and count
        // and the repaired text.
        gchar* valid = g_utf8_make_valid(command.text.data(), static_cast<gssize>(command.text.size()));
        const std::string text(valid);
        g_free(valid);
        handler(*canvas, Batch2dCommand{command.id, command.buffer, command.first, command.count, text});
        return;
    }
    // Valid text reaches the handler in the original command, with no copy.
    handler(*canvas, command);
}

}  // namespace

// Registers adoptRecord and run as GLBatch's 2D hooks, so batched 2D records and commands are
// passed to the functions above.
void installCanvas2dBatchCommands() {
    GLBatch::setBatch2dHooks({adoptRecord, run});
}

}  // namespace tavix
