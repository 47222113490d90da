#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavix {

// Lenient UTF-8 / UTF-16 conversions. The UTF-8 side accepts the old five- and six-byte forms
// and does not validate continuation bytes, so text from games never fails to convert.

// Length -1 (or count -1) means up to the terminating NUL; with a length, a NUL is a character
// like any other (a response or a script's text may hold them). The returned strings carry their
// length and stay NUL-terminated through c_str().

// A high surrogate followed by a low one gives one code point; an unpaired surrogate gives U+FFFD
// (EF BF BD), as a browser writes it wherever a string leaves as UTF-8.
std::string utf16ToUtf8(const char16_t* units, long count);

// Returns the byte count (1 to 6) and writes the bytes when `output` is given.
int encodeUtf8(uint32_t codePoint, char* output);

// Lead bytes C0-DF, E0-EF, F0-F7, F8-FB, FC-FD start sequences of 2 to 6 bytes. Without a length
// a NUL ends the input, even inside a sequence; a sequence cut by the end is dropped. Code
// points above U+10FFFF and surrogate values are dropped; any other byte (stray continuation
// bytes, FE, FF) gives one unit equal to the byte with its top bit cleared.
std::u16string utf8ToUtf16(const char* bytes, long length);

// The number of characters by the lead-byte lengths; never reads past the end (the NUL or the
// length).
size_t utf8CharCount(const char* bytes, long length);
// The first character's code point by the same rules; 0 when a NUL cuts the sequence.
uint32_t utf8DecodeChar(const char* bytes);

// WTF-8: UTF-8 that also carries lone surrogates, each as its own three-byte sequence (ED A0 80 to
// ED BF BF), so that any 16-bit string a script holds turns into bytes and back exactly. A valid
// pair is one four-byte sequence, so a string without lone surrogates gives its plain UTF-8 and one
// string always gives the same bytes (keys compare as bytes). NUL is a character like any other.
std::string utf16ToWtf8(std::u16string_view units);
// The inverse, by length. Bytes stored elsewhere may be damaged: a byte that starts no well-formed
// sequence gives U+FFFD, as a browser's decoder does.
std::u16string wtf8ToUtf16(std::string_view bytes);
// Well-formed UTF-8 with no surrogate values: what a JSON or XML writer takes as it is.
bool isStrictUtf8(std::string_view bytes);

}  // namespace tavix
