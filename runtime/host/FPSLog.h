#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "oskit/ui/Color.h"
#include "oskit/ui/View.h"

namespace tavix {

// One line of the FPS log: its text in the colour of its kind (0 info white, 1 warning yellow,
// 2 error red, anything else white), the log's second count when it arrived, and the size the
// text takes in the system font of the log's text size.
struct FPSLogItem {
    FPSLogItem(std::string text, int kind, std::int64_t timeStamp, float textSize);

    static oskit::ui::Color colorForKind(int kind);
    // The text without the line break that ends a log line (each shown line is a label of its own).
    std::string shownText() const;

    std::string logText;
    oskit::ui::Color color;
    std::int64_t timeStamp = 0;
    float width = 0;
    float height = 0;
};

// The recent error and warning lines under the FPS board: a translucent black box whose lines
// leave after `duration` seconds of frame time. Lines that do not fit under the maximum height
// wait until older ones leave.
class FPSLog {
public:
    // The box goes at (0, offset) in `superView`; `time` is accepted for the option it comes from
    // and has no effect.
    FPSLog(oskit::ui::View& superView, float textSize, int offset, std::int64_t time);
    ~FPSLog();
    FPSLog(const FPSLog&) = delete;
    FPSLog& operator=(const FPSLog&) = delete;

    void sendLog(const std::string& text, int kind);
    void addLog(FPSLogItem item);
    // Advances the log's second count by frame time; the largest step taken from one frame is one
    // second.
    void update(double dt);

    oskit::ui::View& label() const { return *m_label; }
    // The texts of the shown lines, oldest first, and how many lines wait behind them.
    std::vector<std::string> shownTexts() const;
    int displayCount() const { return m_displayCount; }
    std::size_t waitingCount() const { return m_logArray.size() - static_cast<std::size_t>(m_displayCount); }
    std::int64_t timeStamp() const { return m_timeStamp; }
    float maxHeight() const { return m_maxHeight; }

private:
    bool fits(const FPSLogItem& item) const;
    void show(const FPSLogItem& item);
    void placeLabel();

    std::deque<FPSLogItem> m_logArray;
    int m_displayCount = 0;
    std::int64_t m_timeStamp = 0;
    double m_dt = 0;
    std::int64_t m_duration = 5;
    std::shared_ptr<oskit::ui::View> m_label;
    int m_x = 0;
    int m_y = 0;
    float m_width = 0;
    float m_height = 0;
    float m_maxHeight = 0;
    float m_textSize = 0;
};

}  // namespace tavix
