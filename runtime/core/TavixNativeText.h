#pragma once

#include <string>
#include <string_view>

namespace tavix::TavixNative {

// Base64 with Latin-1 semantics, as a browser's btoa and atob: encoding takes each UTF-16 unit of
// the text as one byte (a unit above 255 gives ""); decoding turns each byte into the character of
// that value. The text stays UTF-16 on both sides so that NUL characters pass through.
std::u16string btoa_atob(std::u16string_view text, bool encode);

}  // namespace tavix::TavixNative
