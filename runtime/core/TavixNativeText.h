#pragma once

#include <string>

namespace tavix::TavixNative {

// Base64 with Latin-1 semantics, as a browser's btoa and atob: encoding takes each code point of
// the UTF-8 text as one byte (a code point above 255 gives ""); decoding turns each byte into the
// code point of that value, written as UTF-8.
std::string btoa_atob(const std::string& text, bool encode);

}  // namespace tavix::TavixNative
