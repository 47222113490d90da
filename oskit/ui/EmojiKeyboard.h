#pragma once

#include <memory>
#include <string>
#include <vector>

#include "oskit/ui/Button.h"
#include "oskit/ui/ScrollView.h"

namespace oskit::ui {

class EmojiKeyboard;

// One emoji of the keyboard: the text it is stored as, and the character shown and inserted.
struct EmojiRecord {
    std::string text;
    std::string image;
    bool operator==(const EmojiRecord&) const = default;
};

class EmojiKeyboardDelegate {
public:
    virtual ~EmojiKeyboardDelegate() = default;
    // `emoji` is null when no emoji was hit.
    virtual void emojiKeyboardDidSelectEmoji(EmojiKeyboard&, const EmojiRecord* emoji) {}
    virtual void emojiKeyboardDidClickDelete(EmojiKeyboard&) {}
    virtual void emojiKeyboardDidClickSend(EmojiKeyboard&) {}
};

// A keyboard of emoji shown as a text view's input view: pages of emoji in a grid, each page
// ending with a delete key, a row of page dots and a send key under them. Swipe for the next page.
class EmojiKeyboard : public View {
public:
    static constexpr int kColumns = 7;
    static constexpr int kRows = 3;
    // Emoji on one page: the grid less its last cell, the delete key.
    static constexpr int kPerPage = kColumns * kRows - 1;
    static constexpr double kPreferredHeight = 216;
    static constexpr double kBottomBarHeight = 40;

    explicit EmojiKeyboard(Rect frame = {});
    ~EmojiKeyboard() override;

    static double preferredHeight() { return kPreferredHeight; }

    EmojiKeyboardDelegate* delegate() const { return m_delegate; }
    void setDelegate(EmojiKeyboardDelegate* delegate) { m_delegate = delegate; }
    const std::vector<EmojiRecord>& emojis() const { return m_emojis; }
    void setEmojis(std::vector<EmojiRecord> emojis);
    void setSendTitle(const std::string& title);

    int numberOfPages() const;
    int currentPage() const { return m_page; }
    void setCurrentPage(int page, bool animated);

    // The key of emoji `index` (on its page), the delete key of `page`, and the send key.
    Button* emojiButton(std::size_t index) const;
    Button* deleteButton(int page) const;
    Button& sendButton() const { return *m_sendButton; }
    ScrollView& pages() const { return *m_pages; }

protected:
    void layoutSubviews() override;

private:
    class Dots;
    class Pager;
    void rebuild();
    void onEmoji(Control& sender);
    void onDelete(Control&);
    void onSend(Control&);
    void pageSettled();

    EmojiKeyboardDelegate* m_delegate = nullptr;
    std::vector<EmojiRecord> m_emojis;
    std::shared_ptr<ScrollView> m_pages;
    std::shared_ptr<Dots> m_dots;
    std::shared_ptr<Button> m_sendButton;
    std::vector<std::shared_ptr<Button>> m_emojiButtons;
    std::vector<std::shared_ptr<Button>> m_deleteButtons;
    std::unique_ptr<Pager> m_pager;
    int m_page = 0;
    double m_laidWidth = -1;
};

}  // namespace oskit::ui
