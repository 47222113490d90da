#include "runtime/render/webgl/ShaderDirectives.h"

#include <vector>

namespace tavix {

namespace {

struct Line {
    std::string text;
    bool code = false;       // holds something besides comments and white space
    bool directive = false;  // its first token is '#'
};

// Splits into lines and marks each by what remains once comments are taken out.
std::vector<Line> scanLines(const std::string& source) {
    std::vector<Line> lines(1);
    bool inBlock = false;
    bool seenToken = false;
    for (size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        const char next = i + 1 < source.size() ? source[i + 1] : '\0';
        if (c == '\n') {
            lines.emplace_back();
            seenToken = false;
            continue;
        }
        lines.back().text.push_back(c);
        if (inBlock) {
            if (c == '*' && next == '/') {
                lines.back().text.push_back(next);
                ++i;
                inBlock = false;
            }
            continue;
        }
        if (c == '/' && next == '*') {
            lines.back().text.push_back(next);
            ++i;
            inBlock = true;
            continue;
        }
        if (c == '/' && next == '/') {
            while (i + 1 < source.size() && source[i + 1] != '\n') {
                lines.back().text.push_back(source[++i]);
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            continue;
        }
        if (!seenToken) {
            lines.back().directive = c == '#';
            seenToken = true;
        }
        lines.back().code = true;
    }
    return lines;
}

// The directive's name ("extension", "if", ...), empty when the line is no directive.
std::string directiveName(const Line& line) {
    if (!line.directive) {
        return {};
    }
    const std::string& text = line.text;
    size_t at = text.find('#') + 1;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
        ++at;
    }
    size_t end = at;
    while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') || text[end] == '_')) {
        ++end;
    }
    return text.substr(at, end - at);
}

}  // namespace

std::string hoistExtensionDirectives(const std::string& source) {
    std::vector<Line> lines = scanLines(source);
    size_t firstDeclaration = lines.size();
    // The conditionals open at each line: their opening lines, or empty once an #else or #elif
    // has been seen (such a branch cannot be copied by its opening line alone).
    std::vector<std::string> open;
    bool branchUnknown = false;
    std::vector<std::string> hoisted;
    for (size_t i = 0; i < lines.size(); ++i) {
        Line& line = lines[i];
        if (!line.code) {
            continue;
        }
        if (!line.directive) {
            if (firstDeclaration == lines.size()) {
                firstDeclaration = i;
            }
            continue;
        }
        const std::string name = directiveName(line);
        if (name == "if" || name == "ifdef" || name == "ifndef") {
            open.push_back(line.text);
        } else if (name == "else" || name == "elif") {
            if (!open.empty()) {
                open.back().clear();
            }
        } else if (name == "endif") {
            if (!open.empty()) {
                open.pop_back();
            }
        } else if (name == "extension" && firstDeclaration < i) {
            branchUnknown = false;
            for (const std::string& opening : open) {
                branchUnknown = branchUnknown || opening.empty();
            }
            if (branchUnknown) {
                continue;  // left in place: GL reports it as it would
            }
            hoisted.insert(hoisted.end(), open.begin(), open.end());
            hoisted.push_back(line.text);
            hoisted.insert(hoisted.end(), open.size(), "#endif");
            line.text.clear();
        }
    }
    if (hoisted.empty()) {
        return source;
    }
    std::string out;
    out.reserve(source.size() + 64);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i == firstDeclaration) {
            for (const std::string& text : hoisted) {
                out += text;
                out += '\n';
            }
            // The next line keeps its own number (the compiler gives the line after #line N the
            // number N).
            out += "#line " + std::to_string(i + 1) + "\n";
        }
        out += lines[i].text;
        if (i + 1 < lines.size()) {
            out += '\n';
        }
    }
    return out;
}

}  // namespace tavix
