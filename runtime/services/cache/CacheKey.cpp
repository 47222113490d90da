/*
 * Builds cache keys from URLs, escaping each part byte by byte into "#" codes and joining the
 * parts with "/". escapeCacheKeyPart decides which bytes to escape, for example quotes, colons,
 * '<', '?', control bytes and spaces or dots at a segment's edges. fromUrl puts together scheme,
 * host, path and query, and records the key both with and without the query. A query of 32 bytes
 * or more is replaced by its MD5 digest in hex.
 */
#include "runtime/services/cache/CacheKey.h"

#include <openssl/evp.h>

namespace tavix {

namespace {

constexpr size_t kLongQuery = 32;
const char kHex[] = "0123456789ABCDEF";

bool alwaysEscaped(unsigned char byte) {
    switch (byte) {
        case '"':
        case '*':
        case ':':
        case '<':
        case '>':
        case '?':
        case '\\':
        case '|':
        case 0x7F:
            return true;
        default:
            return byte < 0x20;
    }
}

// The bytes that keep the short form; each has a different low digit.
bool hasShortForm(unsigned char byte) {
    return byte == ' ' || byte == '"' || byte == ':' || byte == '|' || byte == '.' || byte == '/';
}

// Short-form bytes become "#0" plus their low hex digit, and the rest become "#x" plus two
// uppercase digits, so ':' (0x3A) gives "#0A" and '<' (0x3C) gives "#x3C".
void appendEscaped(std::string& out, unsigned char byte) {
    out += '#';
    if (hasShortForm(byte)) {
        out += '0';
    } else {
        out += 'x';
        out += kHex[byte >> 4];
    }
    out += kHex[byte & 0x0F];
}

std::string md5Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    for (unsigned int n = 0; n < length; ++n) {
        hex += "0123456789abcdef"[digest[n] >> 4];
        hex += "0123456789abcdef"[digest[n] & 0x0F];
    }
    return hex;
}

}  // namespace

// In mode 2, '/' stays as a separator, except a '/' at the start or right after another '/', which
// becomes "#/"; every other mode escapes '/'. For example, mode 2 turns "a//b." into "a/#/b#0E".
// When `last` is false, n+1 is in range for text[n + 1].
std::string escapeCacheKeyPart(std::string_view text, int mode) {
    std::string out;
    out.reserve(text.size());
    bool afterSlash = true;
    for (size_t n = 0; n < text.size(); ++n) {
        unsigned char byte = static_cast<unsigned char>(text[n]);
        bool last = n + 1 == text.size();
        bool escape = alwaysEscaped(byte);
        if (byte == '/') {
            if (mode == 2 && afterSlash) {
                out += "#/";
                continue;
            }
            escape = mode != 2;
        } else if (byte == ' ' || byte == '.') {
            escape = afterSlash || last || (mode == 2 && text[n + 1] == '/');
        }
        if (escape) {
            appendEscaped(out, byte);
            afterSlash = false;
        } else {
            out += static_cast<char>(byte);
            afterSlash = byte == '/';
        }
    }
    return out;
}

CacheKey CacheKey::fromUrl(const Url& url) {
    std::string key = escapeCacheKeyPart(url.scheme().value_or(std::string()), 1) + "/" +
                      escapeCacheKeyPart(url.host().value_or(std::string()), 1) + "/";
    // An empty path leaves the key ending in "/", which becomes "#index", as in "http/a/#index".
    if (url.path() && !url.path()->empty()) {
        key += escapeCacheKeyPart(*url.path(), 2);
    }
    if (key.back() == '/') {
        key += "#index";
    }
    CacheKey result;
    result.noQuery = key;
    // noQuery is taken before the query is added. A query shorter than 32 bytes is escaped in mode
    // 1, and a longer one becomes 32 lowercase hex digits.
    if (const auto& query = url.query()) {
        key += "#/";
        key += query->size() < kLongQuery ? escapeCacheKeyPart(*query, 1) : md5Hex(*query);
    }
    // An empty query leaves a trailing "#/", so the result becomes, for example,
    // "http/a/#index#/#null".
    if (key.back() == '/') {
        key += "#null";
    }
    result.full = std::move(key);
    return result;
}

}  // namespace tavix
