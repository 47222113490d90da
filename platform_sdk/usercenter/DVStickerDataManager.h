#pragma once

#include <string>
#include <vector>

#include "oskit/ui/EmojiKeyboard.h"

// The emoji of the comment bar's emoji keyboard, one set for the whole process: each is stored as
// the backslash-u escapes of its UTF-16 units and shown as the character they stand for.
class DVStickerDataManager {
public:
    static DVStickerDataManager& sharedInstance();

    DVStickerDataManager();

    // The emoji records in keyboard order (text: the stored escapes, image: the character).
    const std::vector<oskit::ui::EmojiRecord>& allEmojis() const { return m_allEmojis; }
    // The 37 stored texts.
    const std::vector<std::string>& dataSource();

    // The text with its backslash-u escapes (surrogate pairs included) turned into the characters
    // they stand for; an escape of a lone surrogate gives U+FFFD, anything else stays as it is.
    static std::string emojiImage(const std::string& text);

private:
    void initEmojis();

    std::vector<std::string> m_dataSource;
    std::vector<oskit::ui::EmojiRecord> m_allEmojis;
};
