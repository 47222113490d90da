#pragma once

#include <optional>
#include <string>

namespace oskit {

// The general pasteboard (UIPasteboard): the desktop's clipboard through SDL while a window is
// open (SDL's video is up), else a text kept in memory (headless runs and tests).
class Pasteboard {
public:
    static Pasteboard& general();

    void setString(const std::string& text);
    // The text on the pasteboard; none when it holds no text.
    std::optional<std::string> string() const;
    // Whether the system clipboard is the one in use now.
    static bool usesSystemClipboard();

private:
    Pasteboard() = default;
    std::optional<std::string> m_memory;
};

}  // namespace oskit
