#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavix {

// A URL split into scheme, host, path, query and fragment. A part is absent (nullopt) or
// present, possibly empty. The path has no leading "/" and its dot segments are resolved.
// Parsing is lenient and never fails: text without a valid scheme keeps what it can.
class Url {
public:
    Url() = default;
    static Url fromString(std::string_view text);
    // Resolves `reference` against `base`.
    static Url fromRelative(std::string_view base, std::string_view reference);

    // Replaces the whole URL with the parse of `text`.
    void assign(std::string_view text);
    // scheme "://" host "/" path "?" query; the fragment is not written.
    std::string toString() const;
    // Cuts the path after its last "/", so it names the directory; a path without "/" goes.
    void removeLastPathSegment();

    const std::optional<std::string>& scheme() const { return m_scheme; }
    // Includes user information before '@'.
    const std::optional<std::string>& host() const { return m_host; }
    const std::optional<std::string>& path() const { return m_path; }
    const std::optional<std::string>& query() const { return m_query; }
    const std::optional<std::string>& fragment() const { return m_fragment; }

private:
    void clear();

    std::optional<std::string> m_scheme;
    std::optional<std::string> m_host;
    std::optional<std::string> m_path;
    std::optional<std::string> m_query;
    std::optional<std::string> m_fragment;
};

}  // namespace tavix
