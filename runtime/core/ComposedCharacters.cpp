#include "runtime/core/ComposedCharacters.h"

#include "runtime/core/Utf.h"

#include <unicode/ubrk.h>

#include <memory>

namespace tavix {

namespace {

struct BreakIteratorCloser {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

}  // namespace

std::u16string truncateToComposedCharacters(std::u16string_view text, size_t maxLength) {
    if (text.size() <= maxLength) {
        return std::u16string(text);
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBreakIterator, BreakIteratorCloser> iterator(
        ubrk_open(UBRK_CHARACTER, nullptr, reinterpret_cast<const UChar*>(text.data()),
                  static_cast<int32_t>(text.size()), &status));
    if (U_FAILURE(status)) {
        return std::u16string(text.substr(0, maxLength));
    }
    // Walk forward: ICU moves an offset inside a surrogate pair to the pair's start before
    // looking around it, so asking for the boundary before the index can step one too far.
    auto index = static_cast<int32_t>(maxLength);
    int32_t cut = ubrk_first(iterator.get());
    for (int32_t next = ubrk_next(iterator.get()); next != UBRK_DONE && next <= index;
         next = ubrk_next(iterator.get())) {
        cut = next;
    }
    return std::u16string(text.substr(0, static_cast<size_t>(cut)));
}

std::string truncateToComposedCharacters(std::string_view utf8, size_t maxLength) {
    std::u16string units = utf8ToUtf16(utf8.data(), static_cast<long>(utf8.size()));
    if (units.size() <= maxLength) {
        return std::string(utf8);
    }
    std::u16string cut = truncateToComposedCharacters(std::u16string_view(units), maxLength);
    return utf16ToUtf8(cut.data(), static_cast<long>(cut.size()));
}

}  // namespace tavix
