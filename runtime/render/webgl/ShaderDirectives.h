#pragma once

#include <string>

namespace tavix {

// GL refuses an #extension directive after the first declaration, which browsers compile. The
// source with such directives moved before the first declaration (inside copies of the
// conditionals that held them), each moved line left empty and a #line after the moved block, so
// that the compiler's log names the page's own line numbers. Sources that need no move come back
// as given.
std::string hoistExtensionDirectives(const std::string& source);

}  // namespace tavix
