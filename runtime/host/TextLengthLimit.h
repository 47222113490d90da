#pragma once

#include <string>

namespace oskit::ui {
class TextEditingView;
}

namespace tavix {

// The text of an edit view held to `maxLength` UTF-16 units (no limit when negative): longer text is
// cut before the composed character sequence at that index. The view takes the cut text only when
// nothing is being composed (the input method owns marked text until it commits); the cut text is
// returned either way.
std::string limitTextLength(oskit::ui::TextEditingView& view, int maxLength);

}  // namespace tavix
