#pragma once

#include <cstdint>
#include <string_view>

namespace tavix {

// A version text "major.minor.patch" (any single separator, missing parts 0) as
// major << 24 | minor << 16 | patch.
uint32_t parseSystemVersion(std::string_view text);
// The running kernel's release read that way; computed once.
uint32_t systemVersionNumber();
// The processor architecture this program was built for.
const char* architectureName();

}  // namespace tavix
