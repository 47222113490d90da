// TextNode: line layout and the break positions of word wrap.
#include "runtime/core/Log.h"
#include "runtime/render/displaylist/TextMeasure.h"
#include "runtime/render/displaylist/TextNode.h"

#include <algorithm>

namespace tavix {

namespace {

// ASCII letters, digits and underscore only; every byte from 0x80 up is a non-word byte.
bool isWordByte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isSpaceByte(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Every byte of the closing punctuation no line may start with: 。，！、》…）)}”】 . , ! ? ] :
bool isClosingByte(unsigned char c) {
    // A byte matches when it equals any entry, so multi-byte punctuation is tested one byte at a
    // time.
    static constexpr unsigned char kBytes[] = {0xE3, 0x80, 0x82, 0xEF, 0xBC, 0x8C, 0x81, 0x8B, 0xE2, 0xA6, 0x89,
                                               0x9D, 0x91, ')',  '}',  '.',  ',',  '!',  '?',  ']',  ':'};
    return std::find(std::begin(kBytes), std::end(kBytes), c) != std::end(kBytes);
}

}  // namespace

// Breaks fall before white space and at ASCII word boundaries, never before a byte of closing
// punctuation. Each search starts at the last break, where only white space counts (a search
// start is no word boundary); a match right there moves on by one byte.
std::vector<size_t> TextNode::breakPositions(const std::string& text) {
    const size_t length = text.size();
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // True when `at` holds white space or lies between a word byte and a non-word byte; the end of
    // the text (at == length) counts as a non-word neighbour.
    auto breaksAt = [&](size_t at, size_t start) {
        const bool space = at < length && isSpaceByte(byte(at));
        bool boundary = false;
        if (at != start) {
            const bool left = isWordByte(byte(at - 1));
            const bool right = at < length && isWordByte(byte(at));
            boundary = left != right;
        }
        return (space || boundary) && !(at < length && isClosingByte(byte(at)));
    };
    // Example: "ab cd" breaks at 2 (space), then at 3 (the space again is at start, so it moves on
    // by one), then at 5 (end after 'd'), giving {0, 2, 3, 5}.
    std::vector<size_t> positions{0};
    size_t start = 0;
    while (start < length) {
        size_t at = start;
        // `at` may reach length itself; going past it means no break remains, as in "a." whose
        // only boundary lies before the closing '.', and the length is then appended below.
        while (at <= length && !breaksAt(at, start)) {
            ++at;
        }
        if (at > length) {
            break;
        }
        // Equivalent to start = at, except that a break at start itself advances one byte so the
        // same position is not found again.
        start += at == start ? 1 : at - start;
        positions.push_back(start);
    }
    if (positions.back() < length) {
        positions.push_back(length);
    }
    return positions;
}

// Bold and italic count only when exactly 1; the font and size come from the node's defaults where
// the format leaves them unset.
float TextNode::measure(const std::string& text, const TextFormat& format) const {
    return sys_measureTextWidth(text, fontFor(format), format.bold == 1, format.italic == 1, sizeOf(format));
}

void TextNode::openLine() {
    m_lines.emplace_back();
    m_lineOpen = true;
    m_lineX = 0;
}

// Does nothing without an open line, so closing twice adds a line's height only once.
void TextNode::endLine() {
    if (!m_lineOpen) {
        return;
    }
    TextLine& line = m_lines.back();
    line.width = m_lineX;
    m_textWidth = std::max(m_textWidth, m_lineX);
    m_linesHeight += line.height;
    m_lineOpen = false;
    m_lineX = 0;
}

// The segment keeps a pointer to `format` (a run's own format or m_defaultFormat), so that format
// must live as long as m_lines.
void TextNode::appendSegment(std::string text, const TextFormat& format, float width) {
    TextLine& line = m_lines.back();
    line.byteCount += static_cast<int32_t>(text.size());
    line.segments.push_back(TextSegment{std::move(text), &format, width});
    m_lineX += width;
}

// Returns at once unless the layout was marked dirty; otherwise starts again from no lines and
// zero sizes.
void TextNode::getLinesArr() {
    if (!m_layoutDirty) {
        return;
    }
    m_layoutDirty = false;
    m_lines.clear();
    m_drawItems.clear();
    refreshDefaultFormat();
    m_textWidth = 0;
    m_linesHeight = 0;
    m_lineOpen = false;
    m_lineX = 0;
    // A field width of 0 leaves no lines at all; -1 lays out without a width limit.
    if (m_textFieldWidth != 0) {
        for (const TextElement& element : m_elements) {
            layOutElement(element, m_textFieldWidth);
        }
        // Runs of a flow share lines: only the end of the text closes the last one.
        endLine();
    }
    m_numLines = static_cast<int32_t>(m_lines.size());
}

// Places one run on the current line, split at CR or LF into pieces; a piece that does not fit is
// cut at word-wrap breaks or at the widest prefix that fits.
void TextNode::layOutElement(const TextElement& element, float fieldWidth) {
    const std::string& text = element.text;
    // An empty run places nothing, but the open line's x still counts toward the widest width.
    if (text.empty()) {
        m_textWidth = std::max(m_textWidth, m_lineX);
        return;
    }
    const TextFormat& format = element.format ? *element.format : m_defaultFormat;
    const float size = sizeOf(format);
    m_breaks.clear();
    if (m_wordWrap >= 1) {
        // Breaks are byte offsets into the whole run; `offset` tracks where the current piece
        // starts in it.
        const std::vector<size_t> positions = breakPositions(text);
        m_breaks.assign(positions.begin(), positions.end());
    }
    const std::string font = fontFor(format);
    size_t pieceStart = 0;
    while (true) {
        const size_t lineBreak = text.find_first_of("\r\n", pieceStart);
        const size_t pieceEnd = lineBreak == std::string::npos ? text.size() : lineBreak;
        std::string piece = text.substr(pieceStart, pieceEnd - pieceStart);
        size_t offset = pieceStart;
        // Each turn places some of the piece or ends a line that holds text, so the turns are
        // bounded by twice the piece's bytes.
        while (true) {
            if (!m_lineOpen) {
                openLine();
            }
            TextLine& line = m_lines.back();
            // Even an empty piece raises the line to the format's size, so a blank line between
            // two breaks has that height.
            line.height = std::max(line.height, size);
            const float width = piece.empty() ? 0 : measure(piece, format);
            if (fieldWidth == -1 || m_lineX + width <= fieldWidth) {
                appendSegment(std::move(piece), format, width);
                break;
            }
            if (m_wordWrap >= 1 && !m_breaks.empty()) {
                // The longest prefix up to a break that fits what is left of the line.
                std::vector<size_t> candidates;
                for (size_t position : m_breaks) {
                    // Example: with offset 10 and a 6-byte piece, breaks 11 to 16 become cuts 1 to
                    // 6.
                    if (position > offset && position - offset <= piece.size()) {
                        candidates.push_back(position - offset);
                    }
                }
                const float room = fieldWidth - m_lineX;
                size_t low = 0;
                size_t high = candidates.size();
                // Candidates ascend, so the search finds the first prefix wider than `room`; with
                // cuts {2, 3, 5} of which only 2 and 3 fit, low ends at 2 and the cut is 3.
                while (low < high) {
                    const size_t middle = (low + high) / 2;
                    if (measure(piece.substr(0, candidates[middle]), format) <= room) {
                        low = middle + 1;
                    } else {
                        high = middle;
                    }
                }
                if (low > 0) {
                    const size_t cut = candidates[low - 1];
                    appendSegment(piece.substr(0, cut), format, measure(piece.substr(0, cut), format));
                    // Breaks up to the cut are spent; dropping them keeps later scans short.
                    while (!m_breaks.empty() && m_breaks.front() <= offset + cut) {
                        m_breaks.pop_front();
                    }
                    endLine();
                    piece.erase(0, cut);
                    offset += cut;
                    if (piece.empty()) {
                        break;
                    }
                    continue;
                }
            }
            // Without word wrap, or when no break gives a fitting prefix, the piece is cut at the
            // longest prefix the measurer says fits.
            const int32_t fits = sys_cutTextWithWidth(piece, font, format.bold == 1, format.italic == 1,
                                                      fieldWidth - m_lineX, size);
            if (fits >= 1) {
                const size_t cut = std::min(static_cast<size_t>(fits), piece.size());
                appendSegment(piece.substr(0, cut), format, measure(piece.substr(0, cut), format));
                endLine();
                piece.erase(0, cut);
                offset += cut;
                if (piece.empty()) {
                    break;
                }
                continue;
            }
            // Nothing fits after text already on the line: close it and retry the piece on a fresh
            // line.
            if (fits == 0 && m_lineX > 0) {
                endLine();
                continue;
            }
            // A cut of 0 on an empty line, or -1, leaves the rest of the piece unplaced.
            logMessage(LogWarning, "%s measureText warning", "getLinesArr");
            break;
        }
        // The last piece leaves its line open, so the next run continues on it.
        if (lineBreak == std::string::npos) {
            return;
        }
        endLine();
        // CR LF and LF CR are one break; two equal break characters are two.
        size_t next = lineBreak + 1;
        // Example: "a\r\nb" resumes at 'b', while "a\n\nb" yields an empty piece between the two
        // LFs, which is a blank line.
        if (next < text.size() && (text[next] == '\r' || text[next] == '\n') && text[next] != text[lineBreak]) {
            ++next;
        }
        pieceStart = next;
    }
}

}  // namespace tavix
