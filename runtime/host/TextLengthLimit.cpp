/*
 * Holds an edit view's text to a length limit and hands back the limited text.
 */
#include "runtime/host/TextLengthLimit.h"

#include "oskit/ui/TextEditingView.h"
#include "runtime/core/ComposedCharacters.h"

namespace tavix {

std::string limitTextLength(oskit::ui::TextEditingView& view, int maxLength) {
    std::string text = view.text();
    if (maxLength < 0) {
        return text;
    }
    std::string cut = truncateToComposedCharacters(text, static_cast<size_t>(maxLength));
    // A size change means the limit cut something; otherwise the view is left untouched.
    if (cut.size() != text.size() && !view.hasMarkedText()) {
        view.setText(cut);
    }
    return cut;
}

}  // namespace tavix
