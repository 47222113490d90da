#pragma once

#include <string>

#include "oskit/ui/Label.h"

// A label that measures its own rows: setting the text measures it at the wrap width `w`, keeps
// the number of rows and the full height, and shows one line (its user offers an expanded view).
class DVShowLabel : public oskit::ui::Label {
public:
    using Label::Label;

    // The label's own frame change; keeps x, y and width and allows any number of lines.
    void setFrame(const oskit::ui::Rect& frame);
    void setText(std::string text);

    double w() const { return m_w; }
    void setW(double w) { m_w = w; }
    long rows() const { return m_rows; }
    void setRows(long rows) { m_rows = rows; }
    long maxHeight() const { return m_maxHeight; }
    void setMaxHeight(long maxHeight) { m_maxHeight = maxHeight; }

private:
    double m_w = 0;
    long m_rows = 0;
    long m_maxHeight = 0;
    double m_x = 0, m_y = 0, m_width = 0, m_height = 0;
};
