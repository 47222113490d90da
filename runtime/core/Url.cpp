/*
 * Parses URL text into optional scheme, host, path, query and fragment parts, and resolves a
 * reference against a base. assign clears the parts and fills them left to right; toString prints
 * them back without the fragment; fromRelative builds a combined string from the parsed base and
 * the reference and parses it again, so every result goes through the same parser. Schemes are
 * lowercased and checked; hosts are lowercased after any '@'.
 */
#include "runtime/core/Url.h"

#include <algorithm>
#include <vector>

#include "oskit/foundation/AsciiCase.h"

namespace tavix {

namespace {

bool isUrlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view skipLeadingSpace(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && isUrlSpace(text[start])) {
        ++start;
    }
    return text.substr(start);
}

// A lowercase letter followed by letters, digits, '+', '-' or '.'; assign lowercases first, so
// "HTTP" passes and "1x" does not.
bool isValidScheme(std::string_view scheme) {
    if (scheme.empty() || !isLower(scheme[0])) {
        return false;
    }
    for (char c : scheme.substr(1)) {
        if (!isLower(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

// "." segments go; ".." takes the segment before it along. A final "." or ".." leaves the path
// ending in "/" so it still names a directory.
std::string removeDotSegments(std::string_view path) {
    // Views into `path`, joined with '/' at the end: "a/./b/../c" keeps a, then b, drops b for
    // "..", keeps c, giving "a/c"; "a/b/." gives "a/b/".
    std::vector<std::string_view> kept;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        bool last = slash == std::string_view::npos;
        std::string_view segment = path.substr(start, last ? std::string_view::npos : slash - start);
        if (segment == "." || segment == "..") {
            // A ".." with nothing before it removes nothing and is dropped, so the path cannot
            // climb above its start.
            if (segment == ".." && !kept.empty()) {
                kept.pop_back();
            }
            if (last) {
                kept.push_back({});
            }
        } else {
            kept.push_back(segment);
        }
        if (last) {
            break;
        }
        start = slash + 1;
    }
    std::string result;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) {
            result += '/';
        }
        result += kept[i];
    }
    return result;
}

}  // namespace

Url Url::fromString(std::string_view text) {
    Url url;
    url.assign(text);
    return url;
}

void Url::clear() {
    m_scheme.reset();
    m_host.reset();
    m_path.reset();
    m_query.reset();
    m_fragment.reset();
}

void Url::assign(std::string_view text) {
    clear();
    text = skipLeadingSpace(text);
    size_t colon = text.find(':');
    // Text with no colon leaves every part unset.
    if (colon == std::string_view::npos) {
        return;
    }
    std::string scheme(text.substr(0, colon));
    size_t hostStart = colon + 1;
    if (text.substr(hostStart, 2) == "//") {
        hostStart += 2;
    }
    std::string_view rest = text.substr(hostStart);
    oskit::lowerAscii(scheme);
    if (!isValidScheme(scheme)) {
        // When the scheme fails the check, the text after the colon becomes the host and the
        // scheme stays unset, so fromRelative treats the text as relative.
        m_host = std::string(rest);
        return;
    }
    m_scheme = std::move(scheme);

    // The fragment is cut first, then the query, then the path, so a '?' or '/' inside the
    // fragment splits nothing.
    size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        m_fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        m_query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    size_t slash = rest.find('/');
    if (slash != std::string_view::npos) {
        // The path is stored without its leading '/'; toString writes that slash back.
        m_path = removeDotSegments(rest.substr(slash + 1));
        rest = rest.substr(0, slash);
    }
    // User information before '@' keeps its case.
    std::string host(rest);
    const size_t at = host.find('@');
    const auto hostName = host.begin() + static_cast<std::ptrdiff_t>(at == std::string::npos ? 0 : at + 1);
    std::transform(hostName, host.end(), hostName, oskit::asciiLower);
    m_host = std::move(host);
}

std::string Url::toString() const {
    std::string text;
    if (m_scheme) {
        text += *m_scheme;
        text += "://";
    }
    if (m_host) {
        text += *m_host;
    }
    // The slash is always written, so a URL without a path ends in '/'.
    text += '/';
    if (m_path) {
        text += *m_path;
    }
    if (m_query) {
        text += '?';
        text += *m_query;
    }
    return text;
}

void Url::removeLastPathSegment() {
    if (!m_path) {
        return;
    }
    size_t slash = m_path->rfind('/');
    // A path with no '/' is one segment and becomes unset; otherwise everything after the last '/'
    // is cut, "a/b.js" giving "a/".
    if (slash == std::string::npos) {
        m_path.reset();
    } else {
        m_path->resize(slash + 1);
    }
}

Url Url::fromRelative(std::string_view base, std::string_view reference) {
    reference = skipLeadingSpace(reference);
    Url url = fromString(reference);
    // A reference with a valid scheme is absolute and is returned as parsed.
    if (url.m_scheme) {
        return url;
    }
    url.assign(base);
    // A base without a scheme cannot anchor a reference; the parsed base comes back as is.
    if (!url.m_scheme) {
        return url;
    }
    url.m_fragment.reset();
    std::string combined;
    if (reference.substr(0, 2) == "//") {
        combined = *url.m_scheme + ":" + std::string(reference);
    } else if (reference.substr(0, 1) == "/") {
        url.m_path.reset();
        url.m_query.reset();
        combined = url.toString() + std::string(reference.substr(1));
    } else {
        url.m_query.reset();
        url.removeLastPathSegment();
        combined = url.toString() + std::string(reference);
    }
    url.assign(combined);
    return url;
}

}  // namespace tavix
