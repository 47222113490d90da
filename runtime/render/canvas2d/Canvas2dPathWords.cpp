/*
 * Decodes a flat array of doubles into calls on a 2D context: each segment is an operation code
 * followed by a fixed count of numbers taken from kNumbers. The loop reads a code, checks that the
 * whole segment fits inside the words allowed, converts its numbers to float and dispatches the
 * call. It stops at the first bad code or short segment. The chosen fill, stroke or clip runs
 * afterwards in every case, and the return value tells whether every requested word was consumed.
 */
#include "runtime/render/canvas2d/Canvas2dPathWords.h"

#include <algorithm>
#include <cmath>

#include "runtime/render/canvas2d/Canvas2dContext.h"

namespace tavix {

namespace {

// The numbers a segment takes, by code; -1 for codes that are none.
constexpr int kNumbers[] = {-1, 0, 0, 2, 2, 4, 6, 4, 5, 5};

}  // namespace

bool runPathWords(Canvas2dContext& c, const ScriptBufferReader& buffer, int64_t words, PathThen then) {
    // count is the smaller of words and the buffer's double count, and 0 for negative words.
    // Example: words = 10 on an 8-double buffer gives count 8 and whole = false. words = -1 gives
    // count 0 and whole = false.
    const size_t count = words > 0 ? std::min(static_cast<size_t>(words), buffer.count<double>()) : 0;
    bool whole = words >= 0 && static_cast<size_t>(std::max<int64_t>(words, 0)) == count;
    float n[6];
    for (size_t at = 0; at < count;) {
        const double code = buffer.at<double>(at);
        // Codes outside 1..9 or with a fraction map to 0, whose -1 entry ends the run. For
        // example, 3.5 or 12 stops at that word.
        const int op = code >= 1 && code <= 9 && code == std::floor(code) ? static_cast<int>(code) : 0;
        const int numbers = kNumbers[op];
        // Example: a moveTo code at index 6 with count 8 needs indices 6..8; 6 + 1 + 2 = 9 > 8, so
        // the run stops before calling moveTo.
        if (numbers < 0 || at + 1 + static_cast<size_t>(numbers) > count) {
            whole = false;
            break;
        }
        for (int i = 0; i < numbers; ++i) {
            // NaN and the infinities go on: the context ignores segments with them, as a direct call's.
            n[i] = static_cast<float>(buffer.at<double>(at + 1 + static_cast<size_t>(i)));
        }
        // The index moves past the segment before dispatch, so the next loop turn starts at the
        // next code.
        at += 1 + static_cast<size_t>(numbers);
        switch (op) {
            case 1:
                c.beginPath();
                break;
            case 2:
                c.closePath();
                break;
            case 3:
                c.moveTo(n[0], n[1]);
                break;
            case 4:
                c.lineTo(n[0], n[1]);
                break;
            case 5:
                c.quadraticCurveTo(n[0], n[1], n[2], n[3]);
                break;
            case 6:
                c.bezierCurveTo(n[0], n[1], n[2], n[3], n[4], n[5]);
                break;
            case 7:
                c.rect(n[0], n[1], n[2], n[3]);
                break;
            default:
                // Only codes 8 and 9 reach here. The first argument is true for code 9, the
                // anticlockwise arc.
                c.arc(op == 9, n[0], n[1], n[2], n[3], n[4]);
                break;
        }
    }
    // Runs even when the segments ended early, so a cut-short buffer still fills, strokes or clips
    // whatever was built.
    switch (then) {
        case PathThen::Fill:
            c.fill();
            break;
        case PathThen::Stroke:
            c.stroke();
            break;
        case PathThen::Clip:
            c.clip();
            break;
        case PathThen::FillEvenOdd:
            c.fillEvenOdd();
            break;
        case PathThen::ClipEvenOdd:
            c.clipEvenOdd();
            break;
        case PathThen::Nothing:
            break;
    }
    return whole;
}

}  // namespace tavix
