/*
 * Draws one table row: a content view holding lazily made image, text and detail subviews, an
 * optional accessory glyph and a separator line along the bottom edge. layoutSubviews narrows the
 * content view by the accessory width and places the image and stacked labels inside it, while
 * draw paints the separator and accessory with cairo. Selection and highlight share
 * updateSelectionLook, which shows or removes a background view beneath the content.
 */
#include "oskit/ui/TableViewCell.h"

#include <cairo.h>

#include <algorithm>

namespace oskit::ui {

namespace {
// Taken from the content view's right side when an accessory is set.
constexpr double kAccessoryWidth = 30;
// Margin left and right of the image and labels.
constexpr double kCellMargin = 15;
}  // namespace

// Starts 320 by 44 with the content view covering the bounds; TableView resizes it when it shows
// or measures it.
TableViewCell::TableViewCell(std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), m_reuseIdentifier(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::white());
    m_contentView = std::make_shared<View>(bounds());
    addSubview(m_contentView);
}

Label& TableViewCell::textLabel() {
    // Made on first use, so reading the label adds it to the content view; setNeedsLayout gets it
    // framed.
    if (!m_textLabel) {
        m_textLabel = std::make_shared<Label>();
        m_contentView->addSubview(m_textLabel);
        setNeedsLayout();
    }
    return *m_textLabel;
}

Label& TableViewCell::detailTextLabel() {
    if (!m_detailLabel) {
        m_detailLabel = std::make_shared<Label>();
        m_detailLabel->setFont(Font::system(12));
        m_detailLabel->setTextColor(Color::gray(0.5));
        m_contentView->addSubview(m_detailLabel);
        setNeedsLayout();
    }
    return *m_detailLabel;
}

ImageView& TableViewCell::imageView() {
    if (!m_imageView) {
        m_imageView = std::make_shared<ImageView>();
        m_contentView->addSubview(m_imageView);
        setNeedsLayout();
    }
    return *m_imageView;
}

void TableViewCell::setSelected(bool selected, bool) {
    // The animated flag is ignored; the change shows at once.
    m_selected = selected;
    updateSelectionLook();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
    m_highlighted = highlighted;
    updateSelectionLook();
}

void TableViewCell::setSelectedBackgroundView(ViewPtr view) {
    // The old view leaves the cell; the new one is added only while the cell shows as selected or
    // highlighted.
    if (m_selectedBackground) {
        m_selectedBackground->removeFromSuperview();
    }
    m_selectedBackground = std::move(view);
    updateSelectionLook();
}

void TableViewCell::setAccessory(Accessory accessory) {
    m_accessory = accessory;
    setNeedsLayout();
}

void TableViewCell::updateSelectionLook() {
    // A grey background is made the first time one is needed; style None never shows one.
    const bool show = (m_selected || m_highlighted) && m_selectionStyle != SelectionStyle::None;
    if (show && !m_selectedBackground) {
        m_selectedBackground = std::make_shared<View>();
        m_selectedBackground->setBackgroundColor(Color::gray(0.85));
    }
    if (m_selectedBackground) {
        if (show) {
            m_selectedBackground->setFrame(bounds());
            // Index 0 puts it under the content view.
            insertSubview(m_selectedBackground, 0);
        } else {
            // Hidden by removal; the view is kept for next time.
            m_selectedBackground->removeFromSuperview();
        }
    }
    setNeedsDisplay();
}

void TableViewCell::prepareForReuse() {
    m_selected = false;
    m_highlighted = false;
    updateSelectionLook();
}

void TableViewCell::layoutSubviews() {
    const Rect b = bounds();
    const double accessory = m_accessory == Accessory::None ? 0 : kAccessoryWidth;
    // A 320-wide cell with a checkmark gets a 290-wide content view.
    m_contentView->setFrame(Rect(0, 0, std::max(0.0, b.size.width - accessory), b.size.height));
    if (m_selectedBackground && m_selectedBackground->superview() == this) {
        m_selectedBackground->setFrame(b);
    }
    const double height = b.size.height;
    double x = kCellMargin;
    if (m_imageView && m_imageView->image()) {
        const Size image = m_imageView->image()->size();
        // The square's side is the smallest of the image height, the row height less 8 and the
        // image width; a 40 by 40 image in a 44 row gets 36, at x 15 and y 4, and the labels start
        // at x 66.
        const double side = std::min({image.height, height - 8, std::max(image.width, 0.0)});
        m_imageView->setFrame(Rect(x, (height - side) / 2, side, side));
        x += side + kCellMargin;
    }
    // What is left of the content view after the right margin: 290 - 66 - 15 = 209 in that
    // example.
    const double width = std::max(0.0, m_contentView->bounds().size.width - x - kCellMargin);
    const bool detail = m_detailLabel && !m_detailLabel->text().empty();
    if (m_textLabel) {
        const double h = std::min(height, m_textLabel->sizeThatFits({width, 0}).height);
        const double d = detail ? m_detailLabel->sizeThatFits({width, 0}).height : 0;
        // Text and detail are stacked and centred as a pair; the text height is capped at the row
        // height.
        const double top = (height - h - d) / 2;
        m_textLabel->setFrame(Rect(x, top, width, h));
        if (detail) {
            m_detailLabel->setFrame(Rect(x, top + h, width, d));
        }
    } else if (detail) {
        // A detail label without a text label fills the row's height.
        m_detailLabel->setFrame(Rect(x, 0, width, height));
    }
}

bool TableViewCell::drawsContent() const {
    // Drawing is needed only for a separator or an accessory.
    return m_accessory != Accessory::None || m_separatorWidth > 0;
}

void TableViewCell::draw(cairo_t* cairo) {
    const Rect& b = bounds();
    if (m_separatorWidth > 0) {
        const Color& c = m_separatorColor;
        cairo_set_source_rgba(cairo, c.r, c.g, c.b, c.a);
        // A filled band m_separatorWidth high along the bottom edge, starting m_separatorLeft in
        // from the left.
        cairo_rectangle(cairo, b.origin.x + m_separatorLeft, b.maxY() - m_separatorWidth,
                        b.size.width - m_separatorLeft, m_separatorWidth);
        cairo_fill(cairo);
    }
    if (m_accessory == Accessory::DisclosureIndicator) {
        const double x = b.maxX() - kCellMargin - 4, y = b.midY();
        cairo_set_source_rgba(cairo, 0.78, 0.78, 0.8, 1);
        cairo_set_line_width(cairo, 2);
        cairo_move_to(cairo, x - 4, y - 7);
        cairo_line_to(cairo, x + 2, y);
        cairo_line_to(cairo, x - 4, y + 7);
        cairo_stroke(cairo);
    } else if (m_accessory == Accessory::Checkmark) {
        const double x = b.maxX() - kCellMargin - 10, y = b.midY();
        cairo_set_source_rgba(cairo, 0, 0.48, 1, 1);
        cairo_set_line_width(cairo, 2);
        cairo_move_to(cairo, x - 6, y);
        cairo_line_to(cairo, x - 1, y + 5);
        cairo_line_to(cairo, x + 8, y - 6);
        cairo_stroke(cairo);
    }
}

}  // namespace oskit::ui
