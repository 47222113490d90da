#pragma once

#include <memory>
#include <string>

#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/View.h"

namespace oskit::ui {

class TableView;

// A row of a table (UITableViewCell): a content view for the row's own subviews, and on demand a
// text label, a detail label and an image view laid out in the default style (image, then text
// with the detail under it). A selected or highlighted cell shows its selected background (grey
// unless the selection style is None). The table draws the separator under each row.
class TableViewCell : public View {
public:
    enum class SelectionStyle { None, Default };
    enum class Accessory { None, DisclosureIndicator, Checkmark };

    explicit TableViewCell(std::string reuseIdentifier = {});

    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    View& contentView() const { return *m_contentView; }
    // Made on first use.
    Label& textLabel();
    Label& detailTextLabel();
    ImageView& imageView();

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style) { m_selectionStyle = style; }
    void setSelectedBackgroundView(ViewPtr view);
    Accessory accessory() const { return m_accessory; }
    void setAccessory(Accessory accessory);

    // Called when the table hands the cell out again (dequeue): put it back as for a new row.
    virtual void prepareForReuse();

    void draw(cairo_t* cairo) override;
    bool drawsContent() const override;

protected:
    void layoutSubviews() override;

private:
    friend class TableView;
    void updateSelectionLook();

    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel;
    std::shared_ptr<Label> m_detailLabel;
    std::shared_ptr<ImageView> m_imageView;
    ViewPtr m_selectedBackground;
    bool m_selected = false;
    bool m_highlighted = false;
    SelectionStyle m_selectionStyle = SelectionStyle::Default;
    Accessory m_accessory = Accessory::None;
    // Set by the table: a line under the row from this x, in this colour (none when the width is 0).
    double m_separatorLeft = 0;
    double m_separatorWidth = 0;
    Color m_separatorColor = Color::gray(0.85);
};

using TableViewCellPtr = std::shared_ptr<TableViewCell>;

}  // namespace oskit::ui
