#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix {

// Directives of a response's Cache-Control (or Pragma) field.
struct CacheControl {
    static constexpr std::int32_t kNoCache = 0x01;
    static constexpr std::int32_t kNoStore = 0x02;
    static constexpr std::int32_t kMaxAge = 0x10;
    static constexpr std::int32_t kMustRevalidate = 0x20;
    static constexpr std::int32_t kPragmaNoCache = 0x40;

    std::int32_t flags = 0;
    std::uint32_t maxAge = 0;
};

// The header fields of one HTTP response in arrival order. Duplicates are kept; every look-up
// compares names without case. Values are stored as received, trimmed, never decoded.
// It lives with the download cache, which keeps these fields as the text of a cached URL's
// "#header" side file and judges freshness from them; the network fills it from each response.
class HttpResponseHeader {
public:
    using Field = std::pair<std::string, std::string>;
    using Fields = std::vector<Field>;

    HttpResponseHeader() = default;
    HttpResponseHeader(std::initializer_list<Field> fields) : m_fields(fields) {}
    explicit HttpResponseHeader(Fields fields) : m_fields(std::move(fields)) {}
    // The list that parseText makes of `text`.
    static HttpResponseHeader fromText(std::string_view text);

    // One "name: value" line; a line without ':' adds nothing.
    void parseLine(const char* bytes, size_t length);
    // A field already split and trimmed, appended as it is.
    void add(std::string_view name, std::string_view value) { m_fields.emplace_back(name, value); }
    // Replaces the list with the "\r\n"-separated lines of `text`; bytes after the last "\r" are
    // not a line.
    void parseText(std::string_view text);
    void clear() { m_fields.clear(); }

    const Field* find(std::string_view name) const;
    bool has(std::string_view name) const { return find(name) != nullptr; }
    // The first value of `name`, "" when absent.
    std::string get(std::string_view name, bool lowerCase = false) const;
    // Replaces the first field of that name (keeping the stored name) or appends one; nullopt
    // erases the first field of that name.
    void set(std::string_view name, std::optional<std::string_view> value);
    void merge(const HttpResponseHeader& other);

    // "name: value\r\n" per field.
    std::string toText() const;
    // A JSON object, one member per field in order (duplicates stay duplicates).
    std::string toJson() const;

    // "Tavix-Response-Code" as a number; 200 when absent or empty.
    long responseCode() const;
    std::string location() const;
    // Dates in seconds since 1970; nullopt when absent or not a date.
    std::optional<std::int64_t> date() const;
    std::optional<std::int64_t> expires() const;
    std::optional<std::int64_t> lastModified() const;
    std::optional<std::int64_t> responseTime() const;
    std::optional<std::int64_t> saveTime() const;
    // True when a Cache-Control field (or, without one, a non-empty Pragma field) was found.
    bool cacheControl(CacheControl& out) const;
    // The charset parameter of "content-type" (quotes kept); "" when there is none.
    std::string charset() const;

    const Fields& fields() const { return m_fields; }

    // An HTTP date as seconds since 1970; a date without a zone is local time.
    static std::optional<std::int64_t> parseDate(const std::string& text);

private:
    std::optional<std::int64_t> dateField(std::string_view name) const;
    std::optional<std::int64_t> integerField(std::string_view name) const;

    Fields m_fields;
};

}  // namespace tavix
