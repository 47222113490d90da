/*
 * Shows emojis in a paging scroll view that holds one button per emoji and one delete button per
 * page, with page dots and a send button in a bar below. setEmojis rebuilds every button, and
 * layoutSubviews places them in a kColumns-by-kRows grid on each page. Emojis fill the first
 * kPerPage slots of each page, and the delete button takes the next slot. The current page is
 * tracked in m_page: setCurrentPage sets it, and Pager fires pageSettled to read it back from the
 * scroll offset once scrolling stops. Taps go to the delegate, if any.
 */
#include "oskit/ui/EmojiKeyboard.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace oskit::ui {

namespace {
const Color kKeyboardGrey = Color::hex(0xF4F4F4);
const Color kDotOn = Color::gray(0.45);
const Color kDotOff = Color::gray(0.8);
constexpr double kDotSize = 7;
constexpr double kDotGap = 8;
constexpr double kSendWidth = 64;
}  // namespace

// The row of page dots: the current page's dark.
class EmojiKeyboard::Dots : public View {
public:
    void set(int count, int current) {
        m_count = count;
        m_current = current;
        setNeedsDisplay();
    }
    bool drawsContent() const override { return true; }
    void draw(cairo_t* cairo) override {
        // The dots are centred as one block: 3 pages give 3·7 + 2·8 = 37 points. The max keeps the
        // gap count from going negative when there are no pages.
        const double total = m_count * kDotSize + std::max(0, m_count - 1) * kDotGap;
        double x = bounds().size.width / 2 - total / 2;
        const double y = bounds().size.height / 2;
        for (int i = 0; i < m_count; ++i) {
            const Color c = i == m_current ? kDotOn : kDotOff;
            cairo_set_source_rgba(cairo, c.r, c.g, c.b, c.a);
            // Each dot is a circle of radius 3.5 whose left edge sits at x.
            cairo_arc(cairo, x + kDotSize / 2, y, kDotSize / 2, 0, 2 * M_PI);
            cairo_fill(cairo);
            x += kDotSize + kDotGap;
        }
    }

private:
    int m_count = 0;
    int m_current = 0;
};

// Follows the paged area to the page it comes to rest on.
class EmojiKeyboard::Pager : public ScrollViewDelegate {
public:
    explicit Pager(EmojiKeyboard& keyboard) : m_keyboard(keyboard) {}
    // A swipe ends by decelerating, while setCurrentPage with animation ends by scrolling; both
    // need the page read back.
    void scrollViewDidEndDecelerating(ScrollView&) override { m_keyboard.pageSettled(); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { m_keyboard.pageSettled(); }

private:
    EmojiKeyboard& m_keyboard;
};

EmojiKeyboard::EmojiKeyboard(Rect frame) : View(frame) {
    setBackgroundColor(kKeyboardGrey);
    m_pager = std::make_unique<Pager>(*this);
    m_pages = std::make_shared<ScrollView>();
    // Paging with no bounce keeps each page exactly one scroll-view width wide.
    m_pages->setPagingEnabled(true);
    m_pages->setBounces(false);
    m_pages->setShowsHorizontalScrollIndicator(false);
    m_pages->setDelegate(m_pager.get());
    m_dots = std::make_shared<Dots>();
    m_dots->setBackgroundColor(Color::clear());
    // The dots only show the page; touches pass through to the views behind them.
    m_dots->setUserInteractionEnabled(false);
    m_sendButton = std::make_shared<Button>();
    m_sendButton->setTitle("Send");
    m_sendButton->setTitleColor(Color::white());
    m_sendButton->setFont(text::Font::system(15));
    m_sendButton->setBackgroundColor(Color::systemBlue());
    m_sendButton->addTarget(this, &EmojiKeyboard::onSend, TouchUpInside);
    addSubview(m_pages);
    addSubview(m_dots);
    addSubview(m_sendButton);
}

// Defined here, where Pager and Dots are complete types, so the unique_ptr member can destroy its
// Pager.
EmojiKeyboard::~EmojiKeyboard() = default;

void EmojiKeyboard::setEmojis(std::vector<EmojiRecord> emojis) {
    m_emojis = std::move(emojis);
    rebuild();
}

void EmojiKeyboard::setSendTitle(const std::string& title) {
    m_sendButton->setTitle(title);
}

int EmojiKeyboard::numberOfPages() const {
    // Ceiling division with a minimum of 1: with 20 per page, 41 emojis give 3 pages and none
    // gives 1.
    return std::max<int>(1, static_cast<int>((m_emojis.size() + kPerPage - 1) / kPerPage));
}

Button* EmojiKeyboard::emojiButton(std::size_t index) const {
    return index < m_emojiButtons.size() ? m_emojiButtons[index].get() : nullptr;
}

Button* EmojiKeyboard::deleteButton(int page) const {
    return page >= 0 && static_cast<std::size_t>(page) < m_deleteButtons.size()
               ? m_deleteButtons[static_cast<std::size_t>(page)].get()
               : nullptr;
}

void EmojiKeyboard::rebuild() {
    // Old buttons must leave the scroll view, or they would stay on screen once the vectors drop
    // them.
    for (auto& button : m_emojiButtons) {
        button->removeFromSuperview();
    }
    for (auto& button : m_deleteButtons) {
        button->removeFromSuperview();
    }
    m_emojiButtons.clear();
    m_deleteButtons.clear();
    for (std::size_t i = 0; i < m_emojis.size(); ++i) {
        auto button = std::make_shared<Button>();
        button->setTitle(m_emojis[i].image);
        button->setFont(text::Font::system(28));
        // The tag is the index into m_emojis that onEmoji reads back.
        button->setTag(static_cast<int>(i));
        button->addTarget(this, &EmojiKeyboard::onEmoji, TouchUpInside);
        m_pages->addSubview(button);
        m_emojiButtons.push_back(button);
    }
    // Every page gets a delete button, including the lone page shown when there are no emojis.
    for (int page = 0; page < numberOfPages(); ++page) {
        auto button = std::make_shared<Button>();
        button->setTitle("⌫");
        button->setTitleColor(Color::gray(0.35));
        button->setFont(text::Font::system(26));
        button->addTarget(this, &EmojiKeyboard::onDelete, TouchUpInside);
        m_pages->addSubview(button);
        m_deleteButtons.push_back(button);
    }
    // Keeps the shown page within a page count that may have shrunk.
    m_page = std::min(m_page, numberOfPages() - 1);
    setNeedsLayout();
}

void EmojiKeyboard::layoutSubviews() {
    View::layoutSubviews();
    const Size size = bounds().size;
    // The grid takes the height left above the bottom bar, never below 0.
    const double gridHeight = std::max(0.0, size.height - kBottomBarHeight);
    m_pages->setFrame(Rect(0, 0, size.width, gridHeight));
    m_pages->setContentSize({size.width * numberOfPages(), gridHeight});
    const double cellWidth = size.width / kColumns;
    // Leaves 6 points above and below the rows, 12 in all.
    const double cellHeight = (gridHeight - 12) / kRows;
    const auto cell = [&](int page, int slot) {
        const int row = slot / kColumns;
        const int column = slot % kColumns;
        // Each page is offset by one full width, so at width 320, page 1 starts at x = 320.
        return Rect(page * size.width + column * cellWidth, 6 + row * cellHeight, cellWidth, cellHeight);
    };
    for (std::size_t i = 0; i < m_emojiButtons.size(); ++i) {
        m_emojiButtons[i]->setFrame(cell(static_cast<int>(i / kPerPage), static_cast<int>(i % kPerPage)));
    }
    for (std::size_t page = 0; page < m_deleteButtons.size(); ++page) {
        // Slot kPerPage is the one just after the page's last emoji slot.
        m_deleteButtons[page]->setFrame(cell(static_cast<int>(page), kPerPage));
    }
    // The dots span the bar between two kSendWidth margins, which keeps them centred even though
    // only the right margin holds the send button.
    m_dots->setFrame(Rect(kSendWidth, gridHeight, std::max(0.0, size.width - 2 * kSendWidth), kBottomBarHeight));
    m_dots->set(numberOfPages(), m_page);
    m_sendButton->setFrame(Rect(size.width - kSendWidth, gridHeight, kSendWidth, kBottomBarHeight));
    // A new width puts the page shown back in place; other layouts leave a swipe alone.
    if (size.width != m_laidWidth) {
        m_laidWidth = size.width;
        m_pages->setContentOffset({m_page * size.width, 0}, false);
    }
}

void EmojiKeyboard::setCurrentPage(int page, bool animated) {
    // Out-of-range pages are clamped rather than refused.
    page = std::clamp(page, 0, numberOfPages() - 1);
    m_page = page;
    m_dots->set(numberOfPages(), m_page);
    m_pages->setContentOffset({page * m_pages->bounds().size.width, 0}, animated);
}

void EmojiKeyboard::pageSettled() {
    const double width = m_pages->bounds().size.width;
    // Before the first layout the width is 0, and dividing by it would give no page.
    if (width <= 0) {
        return;
    }
    // Rounds to the nearest page: an offset of 500 at width 320 is 1.5625, which gives page 2.
    m_page = std::clamp(static_cast<int>(std::lround(m_pages->contentOffset().x / width)), 0, numberOfPages() - 1);
    m_dots->set(numberOfPages(), m_page);
}

void EmojiKeyboard::onEmoji(Control& sender) {
    const auto index = static_cast<std::size_t>(sender.tag());
    if (m_delegate) {
        // Passes null if the tag no longer indexes an emoji.
        m_delegate->emojiKeyboardDidSelectEmoji(*this, index < m_emojis.size() ? &m_emojis[index] : nullptr);
    }
}

void EmojiKeyboard::onDelete(Control&) {
    if (m_delegate) {
        m_delegate->emojiKeyboardDidClickDelete(*this);
    }
}

void EmojiKeyboard::onSend(Control&) {
    if (m_delegate) {
        m_delegate->emojiKeyboardDidClickSend(*this);
    }
}

}  // namespace oskit::ui
