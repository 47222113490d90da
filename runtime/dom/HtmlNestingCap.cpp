/*
 * Scans the text for tags, keeping a stack `open` of element names and a count of the svg and math
 * elements in it. Comments, declarations and the bodies of raw-text elements are skipped, and
 * implied closes pop the stack before each start tag is counted. When a start tag would push the
 * stack to `maxDepth` or beyond, the scan writes an end tag for the innermost element into `out`
 * just before that start tag. `out` is filled only at such points, with `copied` marking how much
 * of the text it already holds, so text that never needs a close is not copied at all.
 */
#include "runtime/dom/HtmlNestingCap.h"

#include "oskit/foundation/AsciiCase.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tavix {

namespace {

// ASCII letters only: a '<' that is not followed by a letter is treated as text, as in "a < 3".
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

template <size_t N>
bool isOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements that never hold anything.
constexpr std::array<std::string_view, 16> kVoid = {"area", "base",  "br",   "col",   "embed",  "hr",
                                                    "img",  "input", "link", "meta",  "source", "track",
                                                    "wbr",  "param", "keygen", "frame"};
// Elements whose content is text up to their own end tag.
constexpr std::array<std::string_view, 8> kRawText = {"script",  "style",    "textarea", "title",
                                                      "xmp",     "iframe",   "noembed",  "noframes"};
// Start tags that close an open p.
constexpr std::array<std::string_view, 30> kClosesP = {
    "address", "article", "aside",  "blockquote", "details", "div",    "dl",      "fieldset",
    "figure",  "footer",  "form",   "h1",         "h2",      "h3",     "h4",      "h5",
    "h6",      "header",  "hr",     "main",       "menu",    "nav",    "ol",      "p",
    "pre",     "section", "table",  "ul",         "li",      "summary"};

// Whether a start tag `name` closes the open element `top` by the usual implied-end rules.
bool closesOpen(std::string_view top, std::string_view name) {
    // Only these parents have implied ends here; any other open element stays open until its own
    // end tag.
    if (top == "p") {
        return isOneOf(name, kClosesP);
    }
    if (top == "li" || top == "option") {
        return name == top;
    }
    if (top == "dt" || top == "dd") {
        return name == "dt" || name == "dd";
    }
    if (top == "td" || top == "th") {
        // With [table, tr, td] open, a "<tr>" pops the td here, and the caller's loop then pops
        // the tr as well.
        return name == "td" || name == "th" || name == "tr";
    }
    if (top == "tr") {
        return name == "tr";
    }
    return false;
}

// The position after the first case-insensitive "</name" followed by an end of name, or npos.
size_t findEndTag(std::string_view text, size_t from, std::string_view name) {
    for (size_t at = text.find("</", from); at != std::string_view::npos; at = text.find("</", at + 2)) {
        const size_t end = at + 2 + name.size();
        // Later candidates lie further on, so none of them can fit either.
        if (end > text.size()) {
            return std::string_view::npos;
        }
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i) {
            // `name` arrives already lowered, so "</SCRIPT" matches "script".
            same = oskit::asciiLower(text[at + 2 + i]) == name[i];
        }
        // "</scripts" does not match "script"; a name followed by whitespace, '/', '>' or the end
        // of the text does.
        if (same && (end == text.size() || isSpace(text[end]) || text[end] == '/' || text[end] == '>')) {
            return at;
        }
    }
    return std::string_view::npos;
}

// The end of a start tag's attributes: the position of its '>' (quoted values skipped), or the
// text's end.
size_t tagEnd(std::string_view text, size_t at) {
    // Quoted values are skipped whole, so in `<a title="x>y">` the tag ends at the last '>'.
    while (at < text.size() && text[at] != '>') {
        if (text[at] == '"' || text[at] == '\'') {
            const size_t close = text.find(text[at], at + 1);
            if (close == std::string_view::npos) {
                // An unclosed quote makes the tag run to the end of the text.
                return text.size();
            }
            at = close;
        }
        ++at;
    }
    return at;
}

}  // namespace

std::optional<std::string> HtmlNestingCap::apply(std::string_view text, size_t maxDepth) {
    // Names of the open elements, with the innermost one last.
    std::vector<std::string> open;
    size_t foreign = 0;  // open svg and math elements, in which "/>" closes
    std::string out;
    // Everything before `copied` is already in `out`.
    size_t copied = 0;
    bool changed = false;
    size_t at = 0;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        if (text.compare(at, 4, "<!--") == 0) {
            const size_t close = text.find("-->", at + 4);
            // Tags inside a comment are not counted; an unclosed comment runs to the end of the
            // text.
            at = close == std::string_view::npos ? text.size() : close + 3;
            continue;
        }
        // Covers "<!DOCTYPE", "<![CDATA[" and "<?xml", each skipped up to the next '>'.
        if (at + 1 < text.size() && (text[at + 1] == '!' || text[at + 1] == '?')) {
            const size_t close = text.find('>', at + 1);
            at = close == std::string_view::npos ? text.size() : close + 1;
            continue;
        }
        const bool endTag = at + 1 < text.size() && text[at + 1] == '/';
        size_t nameStart = at + (endTag ? 2 : 1);
        // A '<' followed by a non-letter (such as "a < b" or "</ ") moves the scan on by one
        // character only.
        if (nameStart >= text.size() || !isLetter(text[nameStart])) {
            ++at;
            continue;
        }
        size_t nameEnd = nameStart;
        std::string name;
        // The name is lowered as it is read, so "<DIV" and "<div" count as the same element.
        while (nameEnd < text.size() && !isSpace(text[nameEnd]) && text[nameEnd] != '/' && text[nameEnd] != '>') {
            name.push_back(oskit::asciiLower(text[nameEnd++]));
        }
        const size_t end = tagEnd(text, nameEnd);
        // An end tag with no open element of its name changes nothing.
        if (endTag) {
            // Closes the innermost open element of that name, and everything inside it.
            auto found = std::find(open.rbegin(), open.rend(), name);
            if (found != open.rend()) {
                // With [html, body, div, b] open, "</div>" finds the div at index 2, so keep is 2
                // and the stack becomes [html, body].
                const size_t keep = static_cast<size_t>(open.rend() - found) - 1;
                for (size_t i = keep; i < open.size(); ++i) {
                    // The bool counts as 0 or 1, so `foreign` drops by exactly the svg and math
                    // elements removed.
                    foreign -= open[i] == "svg" || open[i] == "math";
                }
                open.resize(keep);
            }
            // When the tag runs to the end of the text, `at` passes the end and the next find ends
            // the loop.
            at = end + 1;
            continue;
        }
        // Needs a real '>' with a '/' before it; "/>" ends an element only inside svg or math,
        // while "<div/>" still opens a div.
        const bool selfClosing = end > nameEnd && end < text.size() && text[end - 1] == '/';
        // Void elements and self-closed foreign elements add no depth.
        if (isOneOf(name, kVoid) || (selfClosing && foreign > 0)) {
            at = end + 1;
            continue;
        }
        // Popped before the depth check, so a long run of unclosed li items stays at one level.
        while (!open.empty() && closesOpen(open.back(), name)) {
            open.pop_back();
        }
        // With maxDepth 3 and [html, body, div] open, "<span>" gets "</div>" written before it,
        // and the stack becomes [html, body, span].
        if (open.size() >= maxDepth) {
            // Past the cap the innermost element is closed first: the new one becomes its sibling.
            out.append(text.substr(copied, at - copied));
            out += "</" + open.back() + ">";
            // The start tag itself is copied later, together with the text after it.
            copied = at;
            changed = true;
            foreign -= open.back() == "svg" || open.back() == "math";
            open.pop_back();
        }
        open.push_back(name);
        foreign += name == "svg" || name == "math";
        at = end + 1;
        // After a plaintext start tag everything is text, so the scan stops.
        if (name == "plaintext") {
            break;
        }
        // Tags inside a raw-text body are not counted; the scan resumes at its end tag, which the
        // end-tag branch then pops, or at the end of the text when there is none.
        if (isOneOf(name, kRawText) && at < text.size()) {
            const size_t close = findEndTag(text, at, name);
            at = close == std::string_view::npos ? text.size() : close;
        }
    }
    // Text that needed no close is returned as nothing, to save a copy.
    if (!changed) {
        return std::nullopt;
    }
    // Adds the text after the last inserted close.
    out.append(text.substr(copied));
    return out;
}

}  // namespace tavix
