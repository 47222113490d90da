/*
 * Shows timed log lines as labels stacked in one clipped box, oldest on top. Items keep arrival
 * order: the first m_displayCount are on screen as the box's subviews in that same order, and the
 * rest wait. addLog and update bring waiting lines on while they fit, update also drops expired
 * ones, and placeLabel restacks the lines and resizes the box.
 */
#include "runtime/host/FPSLog.h"

#include <algorithm>

#include "oskit/text/TextLayout.h"
#include "oskit/ui/Label.h"
#include "runtime/host/TavixRTRootView.h"

namespace tavix {

namespace {

using oskit::ui::Color;

}  // namespace

FPSLogItem::FPSLogItem(std::string text, int kind, std::int64_t timeStamp, float textSize)
    : logText(std::move(text)), color(colorForKind(kind)), timeStamp(timeStamp) {
    oskit::text::TextLayout layout;
    layout.setFont(oskit::text::Font::system(textSize));
    layout.setLineBreak(oskit::text::LineBreak::WordWrap, 0);
    // The size is measured once, word-wrapped at the screen's width, and fits, show and placeLabel
    // reuse it.
    layout.setWidth(TavixRTRootView::currentScreen().bounds.width);
    layout.setText(shownText());
    const oskit::text::TextSize size = layout.size();
    width = static_cast<float>(size.width);
    height = static_cast<float>(size.height);
}

Color FPSLogItem::colorForKind(int kind) {
    switch (kind) {
        case 1:
            return {1, 1, 0, 1};
        case 2:
            return {1, 0, 0, 1};
        default:
            return Color::white();
    }
}

std::string FPSLogItem::shownText() const {
    std::string text = logText;
    // Drops every trailing break, so "a\r\n" shows as "a"; breaks inside the text stay.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// m_maxHeight is the room below offset, negative when offset lies past the container's bottom; the
// box has no size until placeLabel sets it.
FPSLog::FPSLog(oskit::ui::View& superView, float textSize, int offset, std::int64_t)
    : m_label(std::make_shared<oskit::ui::View>(oskit::ui::Rect(0, offset, 0, 0))),
      m_y(offset),
      m_maxHeight(static_cast<float>(superView.frame().size.height) - static_cast<float>(offset)),
      m_textSize(textSize) {
    m_label->setBackgroundColor(Color::black().withAlpha(0.5));
    m_label->setUserInteractionEnabled(false);
    // A line taller than the whole box is shown alone, cut at the box's edge.
    m_label->setClipsToBounds(true);
    superView.addSubview(m_label);
}

FPSLog::~FPSLog() = default;

void FPSLog::sendLog(const std::string& text, int kind) {
    addLog(FPSLogItem(text, kind, m_timeStamp, m_textSize));
}

void FPSLog::addLog(FPSLogItem item) {
    m_logArray.push_back(std::move(item));
    const FPSLogItem& added = m_logArray.back();
    // Behind lines that already wait, a new line waits too: the shown lines are always the oldest.
    if (static_cast<std::size_t>(m_displayCount) + 1 == m_logArray.size() && fits(added)) {
        show(added);
        placeLabel();
    }
}

void FPSLog::update(double dt) {
    // The cap and the subtraction keep m_dt under 2, so one call ticks at most once: frames of 0.4
    // give 0.4, 0.8, then 1.2, which ticks and leaves 0.2.
    m_dt += std::min(dt, 1.0);
    if (m_dt < 1) {
        return;
    }
    m_dt -= 1;
    ++m_timeStamp;
    if (m_logArray.empty()) {
        return;
    }
    bool changed = false;
    // Lines leave m_duration ticks after arrival, oldest first; a shown one also takes the box's
    // first subview, which is its own label because shown lines lead.
    while (!m_logArray.empty() && m_timeStamp - m_logArray.front().timeStamp >= m_duration) {
        if (m_displayCount > 0) {
            auto first = m_label->subviews().front();
            first->removeFromSuperview();
            --m_displayCount;
            m_height -= m_logArray.front().height;
        }
        m_logArray.pop_front();
        changed = true;
    }
    // Waiting lines come on in order and stop at the first that does not fit, so no line jumps
    // ahead of a taller one.
    while (static_cast<std::size_t>(m_displayCount) < m_logArray.size()) {
        const FPSLogItem& next = m_logArray[static_cast<std::size_t>(m_displayCount)];
        if (!fits(next)) {
            break;
        }
        show(next);
        changed = true;
    }
    if (changed) {
        placeLabel();
    }
}

std::vector<std::string> FPSLog::shownTexts() const {
    std::vector<std::string> texts;
    // Reads the subviews' texts, so it reports what is on screen.
    for (const auto& line : m_label->subviews()) {
        texts.push_back(line->text());
    }
    return texts;
}

bool FPSLog::fits(const FPSLogItem& item) const {
    // An empty box takes any line, so one line taller than the box cannot hold up the rest.
    return m_displayCount == 0 || m_height + item.height <= m_maxHeight;
}

void FPSLog::show(const FPSLogItem& item) {
    // Each label goes at the current bottom before m_height grows by its height.
    auto line = std::make_shared<oskit::ui::Label>(oskit::ui::Rect(0, m_height, item.width, item.height));
    line->setText(item.shownText());
    line->setTextColor(item.color);
    line->setFont(oskit::text::Font::system(m_textSize));
    line->setNumberOfLines(0);
    line->setLineBreakMode(oskit::text::LineBreak::WordWrap);
    line->setUserInteractionEnabled(false);
    m_label->addSubview(line);
    ++m_displayCount;
    m_height += item.height;
}

void FPSLog::placeLabel() {
    float width = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(m_displayCount); ++i) {
        width = std::max(width, m_logArray[i].width);
    }
    m_width = width;
    // Lines below the first move up as the lines above them leave.
    float y = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(m_displayCount); ++i) {
        const auto& line = m_label->subviews()[i];
        line->setFrame(oskit::ui::Rect(0, y, m_logArray[i].width, m_logArray[i].height));
        y += m_logArray[i].height;
    }
    m_label->setFrame(oskit::ui::Rect(m_x, m_y, m_width, std::min(m_height, std::max(m_maxHeight, 0.0f))));
}

}  // namespace tavix
