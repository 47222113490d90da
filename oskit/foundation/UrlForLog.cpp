/*
 * Turns a URL into a string fit for a log line, in one of two forms. pathForLog keeps scheme,
 * host, port and path but masks user information, query values and fragment with kMarker.
 * originForLog keeps only a lowercased scheme and, for http(s), the host and port. Both find the
 * scheme with schemeLength and split off the authority with takeAuthority, and every kept piece
 * passes through appendPrintable. urlForLog then caps the result at kUrlForLogMaxBytes without
 * splitting a UTF-8 sequence.
 */
#include "oskit/foundation/UrlForLog.h"

#include "oskit/foundation/AsciiCase.h"

namespace oskit {

namespace {

// Several bytes long in UTF-8, which the cut in urlForLog allows for.
constexpr std::string_view kMarker = "…";

bool isSchemeChar(char c, bool first) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

// Length of the scheme before ":" (0 when the text does not start with one).
std::size_t schemeLength(std::string_view url) {
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (url[i] == ':') {
            // "a:b" gives 1; ":x" gives 0 at once, which callers read as no scheme; "1a:" and text
            // without ":" also give 0.
            return i;
        }
        if (!isSchemeChar(url[i], i == 0)) {
            return 0;
        }
    }
    return 0;
}

// Appends `text` with control bytes (and DEL) as %XX.
void appendPrintable(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            out += '%';
            // A line feed, byte 0x0A, becomes "%0A".
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
}

// "a=…&b=…": names kept, each non-empty value (or a bare item without "=") marked.
void appendMaskedQuery(std::string& out, std::string_view query) {
    std::size_t start = 0;
    // "<=" keeps the empty item after a final "&", and an empty query still runs once; end + 1
    // past the size ends the loop.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string_view::npos) {
            end = query.size();
        }
        const std::string_view item = query.substr(start, end - start);
        if (start > 0) {
            out += '&';
        }
        if (const std::size_t equals = item.find('='); equals != std::string_view::npos) {
            // The name and "=" are kept: "a=1&b=&c" becomes "a=…&b=&…", so an empty value stays
            // empty and a bare item is masked whole.
            appendPrintable(out, item.substr(0, equals + 1));
            if (equals + 1 < item.size()) {
                out += kMarker;
            }
        } else if (!item.empty()) {
            out += kMarker;
        }
        start = end + 1;
    }
}

struct Authority {
    std::string_view hostAndPort;
    bool hadUser = false;
};

// Takes the authority ("user:password@host:port") off the front of `rest`, which follows "//".
Authority takeAuthority(std::string_view& rest) {
    // Stops at the first "/", "?" or "#", or takes all of rest; rest keeps what follows.
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    rest.remove_prefix(authority.size());
    // The last "@" ends the user information: a password may itself hold "@".
    const std::size_t at = authority.rfind('@');
    if (at == std::string_view::npos) {
        return {authority, false};
    }
    // "u:p@q@host:80/x" gives "host:80" with hadUser set, and rest "/x".
    return {authority.substr(at + 1), true};
}

std::string originForLog(std::string_view url) {
    const std::size_t scheme = schemeLength(url);
    if (scheme == 0) {
        return "(no scheme)";
    }
    std::string out = asciiLowered(url.substr(0, scheme));
    std::string_view rest = url.substr(scheme + 1);
    // Only http and https keep a host: "mailto:a@b" gives "mailto:", and "https:x" without "//"
    // gives "https:".
    if ((out != "http" && out != "https") || rest.substr(0, 2) != "//") {
        return out + ':';
    }
    out += "://";
    rest.remove_prefix(2);
    appendPrintable(out, takeAuthority(rest).hostAndPort);
    return out;
}

std::string pathForLog(std::string_view url) {
    std::string out;
    std::string_view rest = url;
    if (const std::size_t scheme = schemeLength(url); scheme > 0) {
        // The scheme keeps its own case here, unlike in originForLog.
        appendPrintable(out, url.substr(0, scheme + 1));
        rest.remove_prefix(scheme + 1);
    }
    if (rest.substr(0, 2) == "//") {
        out += "//";
        rest.remove_prefix(2);
        const Authority authority = takeAuthority(rest);
        if (authority.hadUser) {
            out += kMarker;
            out += '@';
        }
        appendPrintable(out, authority.hostAndPort);
    }
    const std::size_t fragmentStart = rest.find('#');
    const std::string_view beforeFragment = rest.substr(0, fragmentStart);
    const std::size_t queryStart = beforeFragment.find('?');
    appendPrintable(out, beforeFragment.substr(0, queryStart));
    if (queryStart != std::string_view::npos) {
        out += '?';
        appendMaskedQuery(out, beforeFragment.substr(queryStart + 1));
    }
    if (fragmentStart != std::string_view::npos) {
        out += '#';
        // An empty fragment keeps its bare "#".
        if (fragmentStart + 1 < rest.size()) {
            out += kMarker;
        }
    }
    return out;
}

}  // namespace

std::string urlForLog(std::string_view url, UrlLogDetail detail) {
    std::string out = detail == UrlLogDetail::Origin ? originForLog(url) : pathForLog(url);
    if (out.size() > kUrlForLogMaxBytes) {
        // out is over 512 bytes here, so cut 509 is inside it; backing off continuation bytes
        // (10xxxxxx) lands on the start of a sequence, which resize drops, and the marker brings
        // the result to at most 512 bytes.
        std::size_t cut = kUrlForLogMaxBytes - kMarker.size();
        // Never end inside a UTF-8 sequence (a marker or the URL's own bytes).
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        out.resize(cut);
        out += kMarker;
    }
    return out;
}

}  // namespace oskit
