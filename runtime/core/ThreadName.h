#pragma once

#include <string>

namespace tavix {

// Names the calling thread for debuggers and tools; Linux keeps at most 15 bytes, so longer names
// are cut at a character boundary.
void setCurrentThreadName(const std::string& name);

}  // namespace tavix
