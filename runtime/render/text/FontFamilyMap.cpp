/*
 * Maps a requested font family to a platform family through a fixed table, and picks the first
 * family out of a CSS family list. mapFontFamily tries the table's rows in order and returns the
 * first match's family, or the name itself when no row matches.
 */
#include "runtime/render/text/FontFamilyMap.h"

#include "oskit/foundation/AsciiCase.h"

namespace tavix {

namespace {

struct FamilyRow {
    const char* requested;
    bool anyCase;
    const char* family;
};

// Rows with anyCase compare ignoring ASCII case, so any mix of upper and lower case matches; the
// others must match byte for byte. The first matching row wins.
constexpr FamilyRow kFamilies[] = {
    {"宋体", false, "Songti SC"},
    {"黑体", false, "PingFang SC"},
    {"simsun", true, "Songti SC"},
    {"\\5b8b\\4f53", true, "Songti SC"},
    {"ms mingliu", true, "Songti TC"},
    {"微软雅黑", false, "PingFang SC"},
    {"微軟正黑體", false, "PingFang TC"},
    {"微軟新細明體", false, "Songti TC"},
    {"microsoft jhenghei", true, "PingFang TC"},
};

}  // namespace

std::string mapFontFamily(const std::string& name) {
    for (const FamilyRow& row : kFamilies) {
        const bool same =
            row.anyCase ? oskit::equalsIgnoringAsciiCase(name, row.requested) : name == row.requested;
        if (same) {
            return row.family;
        }
    }
    return name;
}

// Worked cases: "'Microsoft YaHei', Arial" gives Microsoft YaHei; " Arial , serif" skips the
// leading blank, cuts at the comma and trims "Arial " to Arial. A quote with no closing quote
// takes the rest of the text. Blanks inside quotes stay.
std::string firstFontFamily(const std::string& list) {
    size_t at = 0;
    while (at < list.size() && (list[at] == ' ' || list[at] == '\t')) {
        ++at;
    }
    std::string family;
    if (at < list.size() && (list[at] == '"' || list[at] == '\'')) {
        const char quote = list[at];
        const size_t end = list.find(quote, at + 1);
        family = list.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    } else {
        const size_t end = list.find(',', at);
        family = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
        while (!family.empty() && (family.back() == ' ' || family.back() == '\t')) {
            family.pop_back();
        }
    }
    // An empty result (from "", ",Arial" or "''") gives back the whole list unchanged.
    return family.empty() ? list : family;
}

}  // namespace tavix
