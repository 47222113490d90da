/*
 * Parses, edits and writes out the header fields of an HTTP response, kept as an ordered list of
 * name/value pairs. parseText splits stored text at "\r" and hands each line to parseLine. find
 * returns the first field whose name matches without case, and get, the date and number accessors,
 * cacheControl and charset all build on it. set and merge edit the list in place, toText writes
 * the form that parseText reads back, and toJson writes the same fields as one JSON object.
 */
#include "runtime/services/cache/HttpResponseHeader.h"

#include "oskit/foundation/AsciiCase.h"
#include "oskit/foundation/FieldNameIndex.h"
#include "runtime/core/TextTrim.h"

#include <prtime.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace tavix {

namespace {

// Splits at commas and trims each directive, skipping names it does not know; flags only
// accumulate in `out`, which is never cleared here.
void parseCacheControl(std::string_view text, CacheControl& out) {
    while (!text.empty()) {
        size_t comma = text.find(',');
        std::string_view directive = trimWhitespace(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        size_t equals = directive.find('=');
        std::string_view name = trimWhitespace(directive.substr(0, equals));
        if (oskit::equalsIgnoringAsciiCase(name, "max-age")) {
            // A bare "max-age" without '=' sets neither the flag nor the value.
            if (equals == std::string_view::npos) {
                continue;
            }
            out.flags |= CacheControl::kMaxAge;
            std::string number(directive.substr(equals + 1));
            // strtoll stops at the first non-digit, so "max-age=60s" gives 60 and "max-age=abc"
            // gives 0; the clamp keeps the result in 0..INT_MAX, so "-5" stores 0.
            long long value = std::strtoll(number.c_str(), nullptr, 10);
            out.maxAge = static_cast<std::uint32_t>(value < 0 ? 0 : value > INT_MAX ? INT_MAX : value);
        } else if (oskit::equalsIgnoringAsciiCase(name, "must-revalidate")) {
            out.flags |= CacheControl::kMustRevalidate;
        } else if (oskit::equalsIgnoringAsciiCase(name, "no-cache")) {
            out.flags |= CacheControl::kNoCache;
        } else if (oskit::equalsIgnoringAsciiCase(name, "no-store")) {
            out.flags |= CacheControl::kNoStore;
        }
    }
}

}  // namespace

void HttpResponseHeader::parseLine(const char* bytes, size_t length) {
    std::string_view line(bytes, length);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return;
    }
    m_fields.emplace_back(std::string(trimWhitespace(line.substr(0, colon))),
                          std::string(trimWhitespace(line.substr(colon + 1))));
}

HttpResponseHeader HttpResponseHeader::fromText(std::string_view text) {
    HttpResponseHeader header;
    header.parseText(text);
    return header;
}

void HttpResponseHeader::parseText(std::string_view text) {
    m_fields.clear();
    size_t lineStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            continue;
        }
        // Two "\r" in a row make an empty line, which adds nothing.
        if (i > lineStart) {
            parseLine(text.data() + lineStart, i - lineStart);
        }
        // Steps over "\r" and the byte after it, taken to be "\n" without a check; min keeps
        // lineStart inside the text when "\r" is the last byte, and i = lineStart - 1 lets ++i
        // land on the next line's first byte. For "A: 1\r\nB: 2\r\n" the first "\r" is at 4, so
        // lineStart becomes 6 and the loop resumes at 6.
        lineStart = std::min(i + 2, text.size());
        i = lineStart - 1;
    }
}

const HttpResponseHeader::Field* HttpResponseHeader::find(std::string_view name) const {
    for (const Field& field : m_fields) {
        if (oskit::equalsIgnoringAsciiCase(field.first, name)) {
            return &field;
        }
    }
    return nullptr;
}

std::string HttpResponseHeader::get(std::string_view name, bool lowerCase) const {
    const Field* field = find(name);
    if (!field) {
        return {};
    }
    return lowerCase ? oskit::asciiLowered(field->second) : field->second;
}

void HttpResponseHeader::set(std::string_view name, std::optional<std::string_view> value) {
    // Only the first matching field is replaced or erased; later duplicates stay.
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        if (oskit::equalsIgnoringAsciiCase(it->first, name)) {
            if (value) {
                it->second = std::string(*value);
            } else {
                // Returns straight after the erase, so the invalidated iterator is never advanced.
                m_fields.erase(it);
            }
            return;
        }
    }
    if (value) {
        m_fields.emplace_back(std::string(name), std::string(*value));
    }
}

void HttpResponseHeader::merge(const HttpResponseHeader& other) {
    // As set() per field of `other`, without scanning this list for each: the first field of a
    // name takes the value (keeping its stored name), a new name is appended, and a name repeated
    // in `other` ends with its last value.
    oskit::FieldNameIndex names;
    // A duplicate already in this list keeps the index of its first occurrence, which is the one
    // that takes the merged value.
    for (size_t i = 0; i < m_fields.size(); ++i) {
        names.findOrAdd(m_fields[i].first, i);
    }
    for (const Field& field : other.m_fields) {
        // A new name is registered at the index push_back is about to fill, so a repeat of it
        // later in `other` overwrites that appended field.
        if (auto position = names.findOrAdd(field.first, m_fields.size())) {
            m_fields[*position].second = field.second;
        } else {
            m_fields.push_back(field);
        }
    }
}

std::string HttpResponseHeader::toText() const {
    std::string text;
    text.reserve(2048);
    for (const Field& field : m_fields) {
        text += field.first;
        text += ": ";
        text += field.second;
        // The same "\r\n" line form that parseText splits, so the side file round-trips.
        text += "\r\n";
    }
    return text;
}

namespace {

// rapidjson's output stream over a std::string: the text is written once, into its final place.
struct StringOutput {
    using Ch = char;
    std::string& text;
    void Put(char c) { text.push_back(c); }
    void Flush() {}
};

}  // namespace

std::string HttpResponseHeader::toJson() const {
    // Every response head goes through here on the network thread: one allocation for the text,
    // none for the writer's nesting stack, which lives in a small buffer here.
    std::string text;
    // 2 for the braces, and per field its name and value plus 6 for four quotes, a colon and a
    // comma; escaped bytes can make the text longer, and then the string grows.
    size_t size = 2;
    for (const Field& field : m_fields) {
        size += field.first.size() + field.second.size() + 6;
    }
    text.reserve(size);
    char stackBuffer[256];
    // The writer's nesting stack is taken from stackBuffer; past 256 bytes rapidjson's pool falls
    // back to its base allocator.
    rapidjson::MemoryPoolAllocator<> stackAllocator(stackBuffer, sizeof stackBuffer);
    StringOutput output{text};
    // The last argument is the stack's initial depth in levels; a header is one flat object.
    rapidjson::Writer<StringOutput, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>> writer(
        output, &stackAllocator, 2);
    writer.StartObject();
    for (const Field& field : m_fields) {
        // Lengths are passed explicitly, so nothing depends on a terminating zero.
        writer.String(field.first.data(), static_cast<rapidjson::SizeType>(field.first.size()));
        writer.String(field.second.data(), static_cast<rapidjson::SizeType>(field.second.size()));
    }
    writer.EndObject();
    return text;
}

long HttpResponseHeader::responseCode() const {
    std::string value = get("Tavix-Response-Code");
    // atol gives 0 for a value that is not a number; only an absent or empty field counts as 200.
    return value.empty() ? 200 : std::atol(value.c_str());
}

std::string HttpResponseHeader::location() const {
    return get("Location");
}

std::optional<std::int64_t> HttpResponseHeader::parseDate(const std::string& text) {
    PRTime time = 0;
    // PRTime counts microseconds, so the division gives whole seconds; an empty string returns
    // nullopt before parsing.
    if (text.empty() || PR_ParseTimeString(text.c_str(), PR_FALSE, &time) != PR_SUCCESS) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(time / PR_USEC_PER_SEC);
}

std::optional<std::int64_t> HttpResponseHeader::dateField(std::string_view name) const {
    const Field* field = find(name);
    return field ? parseDate(field->second) : std::nullopt;
}

std::optional<std::int64_t> HttpResponseHeader::integerField(std::string_view name) const {
    const Field* field = find(name);
    if (!field) {
        return std::nullopt;
    }
    // atoll gives 0 for text that is not a number, so a present but garbled field yields 0, not
    // nullopt.
    return std::atoll(field->second.c_str());
}

std::optional<std::int64_t> HttpResponseHeader::date() const {
    return dateField("Date");
}
std::optional<std::int64_t> HttpResponseHeader::expires() const {
    return dateField("Expires");
}
std::optional<std::int64_t> HttpResponseHeader::lastModified() const {
    return dateField("Last-Modified");
}
std::optional<std::int64_t> HttpResponseHeader::responseTime() const {
    return integerField("Tavix-Response-Time");
}
std::optional<std::int64_t> HttpResponseHeader::saveTime() const {
    return integerField("Tavix-Save-Time");
}

bool HttpResponseHeader::cacheControl(CacheControl& out) const {
    std::string value = get("cache-control", true);
    if (!value.empty()) {
        parseCacheControl(value, out);
        return true;
    }
    const Field* pragma = find("pragma");
    if (pragma && oskit::equalsIgnoringAsciiCase(pragma->second, "no-cache")) {
        out.flags |= CacheControl::kPragmaNoCache;
    }
    return pragma && !pragma->second.empty();
}

// Walks the ';'-separated parameters after the media type; the first whose trimmed name is
// "charset" wins, so "text/html; charset=utf-8" gives "utf-8".
std::string HttpResponseHeader::charset() const {
    std::string value = get("content-type");
    std::string_view rest(value);
    size_t semicolon = rest.find(';');
    // A content type without parameters, or no content type at all, has no charset.
    if (semicolon == std::string_view::npos) {
        return {};
    }
    rest = rest.substr(semicolon + 1);
    while (true) {
        size_t next = rest.find(';');
        std::string_view parameter = rest.substr(0, next);
        size_t equals = parameter.find('=');
        if (equals != std::string_view::npos &&
            oskit::equalsIgnoringAsciiCase(trimWhitespace(parameter.substr(0, equals)), "charset")) {
            return std::string(trimWhitespace(parameter.substr(equals + 1)));
        }
        if (next == std::string_view::npos) {
            return {};
        }
        rest = rest.substr(next + 1);
    }
}

}  // namespace tavix
