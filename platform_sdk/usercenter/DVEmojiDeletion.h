#pragma once

#include <string>

#include "oskit/ui/TextEditingView.h"

// What the emoji keyboard's delete key removes before the caret: an emoji run that ends there
// (a flag of two regional indicators, an emoji with a skin tone or with U+FE0F, or one emoji)
// as a whole; otherwise the one character (code point) before the caret.
class DVEmojiDeletion {
public:
    // The range to delete, in UTF-16 units, for the caret at UTF-16 `caret` of `text`; length 0
    // when nothing goes (the caret at the start).
    static oskit::ui::TextRange rangeBefore(const std::string& text, std::size_t caret);
    // Whether a code point counts as an emoji character for the runs.
    static bool isEmoji(char32_t cp);
};
