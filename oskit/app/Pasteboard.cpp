/*
 * Sends text to SDL's clipboard while SDL video is initialised, and otherwise keeps it in a string
 * inside the single static instance; each call picks whichever store is in use at that moment.
 */
#include "oskit/app/Pasteboard.h"

#include <SDL.h>

namespace oskit {

Pasteboard& Pasteboard::general() {
    static Pasteboard pasteboard;
    return pasteboard;
}

bool Pasteboard::usesSystemClipboard() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

void Pasteboard::setString(const std::string& text) {
    if (usesSystemClipboard() && SDL_SetClipboardText(text.c_str()) == 0) {
        return;
    }
    m_memory = text;
}

std::optional<std::string> Pasteboard::string() const {
    if (!usesSystemClipboard()) {
        return m_memory;
    }
    if (!SDL_HasClipboardText()) {
        return std::nullopt;
    }
    char* text = SDL_GetClipboardText();
    if (!text) {
        return std::nullopt;
    }
    std::string copy(text);
    // SDL allocates the text it returns, so it is copied into a std::string before being freed.
    SDL_free(text);
    return copy;
}

}  // namespace oskit
