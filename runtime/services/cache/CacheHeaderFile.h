#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix {

// The header fields kept in a cached URL's "#header" side file, and the typed values the
// freshness decision reads from them. The network's response header list hands its fields over
// as plain pairs, so the cache needs nothing of the network library.
class CacheHeaderFile {
public:
    using Field = std::pair<std::string, std::string>;
    using Fields = std::vector<Field>;

    static constexpr int32_t kNoCache = 0x01;
    static constexpr int32_t kNoStore = 0x02;
    static constexpr int32_t kMaxAge = 0x10;
    static constexpr int32_t kMustRevalidate = 0x20;
    static constexpr int32_t kPragmaNoCache = 0x40;

    struct CacheControl {
        int32_t flags = 0;
        uint32_t maxAge = 0;
        // A Cache-Control field, or without one a non-empty Pragma field, was there.
        bool present = false;
    };

    CacheHeaderFile() = default;
    explicit CacheHeaderFile(Fields fields) : m_fields(std::move(fields)) {}

    // "name: value\r\n" lines; bytes after the last "\r" are not a line.
    static CacheHeaderFile parse(std::string_view text);
    std::string toText() const;
    // A JSON object, one member per field in order, written with RapidJSON's writer.
    std::string toJson() const;

    bool has(std::string_view name) const;
    std::string get(std::string_view name) const;
    // Replaces the first field of that name (keeping the stored name) or appends one.
    void set(std::string_view name, std::string_view value);
    void merge(const Fields& fields);

    long responseCode() const;
    std::optional<int64_t> dateField(std::string_view name) const;
    std::optional<int64_t> integerField(std::string_view name) const;
    CacheControl cacheControl() const;
    std::string charset() const;
    const Fields& fields() const { return m_fields; }

    // An HTTP date in seconds since 1970; a date without a zone is local time.
    static std::optional<int64_t> parseDate(const std::string& text);

private:
    Fields m_fields;
};

}  // namespace tavix
