#include "runtime/services/cache/CacheHeaderFile.h"

#include "runtime/core/TextTrim.h"

#include <prtime.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <strings.h>

#include <cctype>
#include <climits>
#include <cstdlib>

namespace tavix {

namespace {

// The sizes are compared first, so strncasecmp with that length never reads past either view,
// neither of which need end in a NUL.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string lowered(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Unknown directives are ignored, and a later max-age overwrites an earlier one. For example,
// "max-age=600, no-cache" gives kMaxAge|kNoCache with maxAge 600. A max-age below 0 becomes 0, a
// non-numeric value gives 0, and anything above INT_MAX becomes INT_MAX.
void parseCacheControl(std::string_view text, CacheHeaderFile::CacheControl& out) {
    while (!text.empty()) {
        size_t comma = text.find(',');
        std::string_view directive = trimWhitespace(text.substr(0, comma));
        // With no comma left, the rest is empty, so the loop ends after this directive.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        size_t equals = directive.find('=');
        std::string_view name = trimWhitespace(directive.substr(0, equals));
        if (sameName(name, "max-age")) {
            if (equals == std::string_view::npos) {
                continue;
            }
            std::string value(directive.substr(equals + 1));
            long long seconds = std::strtoll(value.c_str(), nullptr, 10);
            out.flags |= CacheHeaderFile::kMaxAge;
            out.maxAge = static_cast<uint32_t>(seconds < 0 ? 0 : seconds > INT_MAX ? INT_MAX : seconds);
        } else if (sameName(name, "must-revalidate")) {
            out.flags |= CacheHeaderFile::kMustRevalidate;
        } else if (sameName(name, "no-cache")) {
            out.flags |= CacheHeaderFile::kNoCache;
        } else if (sameName(name, "no-store")) {
            out.flags |= CacheHeaderFile::kNoStore;
        }
    }
}

}  // namespace

CacheHeaderFile CacheHeaderFile::parse(std::string_view text) {
    CacheHeaderFile file;
    size_t lineStart = 0;
    // Each line ends at a "\r", and the next one is taken to start two bytes later, past the "\n".
    // Lines without a colon are dropped, so "A: 1\r\nB\r\n" gives the single field ("A", "1").
    for (size_t cr = text.find('\r'); cr != std::string_view::npos; cr = text.find('\r', lineStart)) {
        std::string_view line = text.substr(lineStart, cr - lineStart);
        size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            file.m_fields.emplace_back(trimWhitespace(line.substr(0, colon)),
                                       trimWhitespace(line.substr(colon + 1)));
        }
        // Clamping to the size keeps the next substr in range, and a find from the end returns
        // npos, which ends the loop.
        lineStart = cr + 2 < text.size() ? cr + 2 : text.size();
    }
    return file;
}

std::string CacheHeaderFile::toText() const {
    std::string text;
    text.reserve(2048);
    for (const Field& field : m_fields) {
        text += field.first;
        text += ": ";
        text += field.second;
        text += "\r\n";
    }
    return text;
}

std::string CacheHeaderFile::toJson() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const Field& field : m_fields) {
        // Fields go out in stored order, so duplicate names become duplicate JSON keys.
        writer.Key(field.first.data(), static_cast<rapidjson::SizeType>(field.first.size()));
        writer.String(field.second.data(), static_cast<rapidjson::SizeType>(field.second.size()));
    }
    writer.EndObject();
    return buffer.GetString();
}

bool CacheHeaderFile::has(std::string_view name) const {
    for (const Field& field : m_fields) {
        if (sameName(field.first, name)) {
            return true;
        }
    }
    return false;
}

std::string CacheHeaderFile::get(std::string_view name) const {
    for (const Field& field : m_fields) {
        if (sameName(field.first, name)) {
            return field.second;
        }
    }
    return {};
}

void CacheHeaderFile::set(std::string_view name, std::string_view value) {
    for (Field& field : m_fields) {
        if (sameName(field.first, name)) {
            // Only the first match is changed, and any later field of the same name stays as it
            // was.
            field.second = value;
            return;
        }
    }
    m_fields.emplace_back(name, value);
}

// Names that already exist are replaced in place, and new ones are appended in the order given.
void CacheHeaderFile::merge(const Fields& fields) {
    for (const Field& field : fields) {
        set(field.first, field.second);
    }
}

long CacheHeaderFile::responseCode() const {
    // A missing or empty field means 200, while a present value that is not numeric gives 0 from
    // atol.
    std::string code = get("Tavix-Response-Code");
    return code.empty() ? 200 : std::atol(code.c_str());
}

std::optional<int64_t> CacheHeaderFile::dateField(std::string_view name) const {
    // An unparsable date gives none, just like a missing field.
    if (!has(name)) {
        return std::nullopt;
    }
    return parseDate(get(name));
}

std::optional<int64_t> CacheHeaderFile::integerField(std::string_view name) const {
    if (!has(name)) {
        return std::nullopt;
    }
    // A present but non-numeric value gives 0, not none.
    return std::atoll(get(name).c_str());
}

CacheHeaderFile::CacheControl CacheHeaderFile::cacheControl() const {
    CacheControl control;
    std::string value = lowered(get("cache-control"));
    if (!value.empty()) {
        parseCacheControl(value, control);
        control.present = true;
        return control;
    }
    std::string pragma = get("pragma");
    if (strcasecmp(pragma.c_str(), "no-cache") == 0) {
        control.flags |= kPragmaNoCache;
    }
    control.present = !pragma.empty();
    return control;
}

// Skips the media type before the first ';' and checks each parameter in turn, returning the first
// charset. For example, "text/html; charset=UTF-8" gives "UTF-8". Quotes around the value are
// kept, and the result is empty when there is no charset.
std::string CacheHeaderFile::charset() const {
    std::string_view type;
    std::string value = get("content-type");
    type = value;
    size_t semicolon = type.find(';');
    while (semicolon != std::string_view::npos) {
        type = type.substr(semicolon + 1);
        semicolon = type.find(';');
        std::string_view parameter = type.substr(0, semicolon);
        size_t equals = parameter.find('=');
        if (equals != std::string_view::npos &&
            sameName(trimWhitespace(parameter.substr(0, equals)), "charset")) {
            return std::string(trimWhitespace(parameter.substr(equals + 1)));
        }
    }
    return {};
}

std::optional<int64_t> CacheHeaderFile::parseDate(const std::string& text) {
    PRTime time = 0;
    // PR_FALSE tells NSPR to read a date with no zone as local time, and the microseconds are
    // divided down to whole seconds.
    if (text.empty() || PR_ParseTimeString(text.c_str(), PR_FALSE, &time) != PR_SUCCESS) {
        return std::nullopt;
    }
    return static_cast<int64_t>(time / PR_USEC_PER_SEC);
}

}  // namespace tavix
