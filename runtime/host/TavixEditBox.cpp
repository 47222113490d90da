#include "runtime/host/TavixEditBox.h"

namespace tavix {

namespace {
// A size of 0 asks for the system's usual size.
constexpr double kDefaultTextSize = 17;
}  // namespace

oskit::text::TextAlignment textAlignFromString(const std::string& align) {
    if (align == "center") {
        return oskit::text::TextAlignment::Center;
    }
    if (align == "right") {
        return oskit::text::TextAlignment::Right;
    }
    return oskit::text::TextAlignment::Left;
}

oskit::text::Font editFont(double size) {
    return oskit::text::Font::system(size > 0 ? size : kDefaultTextSize);
}

}  // namespace tavix
