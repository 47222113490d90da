#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "oskit/ui/Button.h"
#include "oskit/ui/Label.h"

namespace oskit::ui {

class TableView;
class TableViewCell;

// A button that opens a list of choices under itself (a drop-down menu): the list lies in the
// window over everything, at most `maxVisibleRows` rows high (it scrolls past that); choosing a
// row shows its title in the button, closes the list and calls onSelect; a tap outside closes it.
class DropDownMenu : public Button {
public:
    explicit DropDownMenu(Rect frame = {});
    ~DropDownMenu() override;

    void setItems(std::vector<std::string> items);
    const std::vector<std::string>& items() const { return m_items; }
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    void setRowHeight(double height) { m_rowHeight = height; }
    void setMaxVisibleRows(int rows) { m_maxRows = rows < 1 ? 1 : rows; }
    // The rows' look: a check mark on the chosen row (on by default), the titles' alignment and
    // font (the button's when none is set).
    void setShowsCheckmark(bool shows) { m_checkmark = shows; }
    void setItemTextAlignment(TextAlignment alignment) { m_itemAlignment = alignment; }
    void setItemFont(const text::Font& font) { m_itemFont = font; }
    // The lines between the rows (a light grey when none is set).
    void setItemSeparatorColor(const Color& color) { m_separatorColor = color; }
    // Styles each row after the menu's own look (its text colour or background, say) whenever the
    // row is shown; it gets the row and its index.
    std::function<void(TableViewCell& row, int index)> styleRow;
    bool isOpen() const { return m_backdrop != nullptr; }
    void open();
    void close();
    std::function<void(int index, const std::string& item)> onSelect;
    // Called when the list opens (true) and closes (false), to turn an arrow, say.
    std::function<void(bool open)> onOpenChange;

private:
    class List;
    void toggle(Control&);

    std::vector<std::string> m_items;
    int m_selected = -1;
    double m_rowHeight = 36;
    int m_maxRows = 5;
    bool m_checkmark = true;
    TextAlignment m_itemAlignment = TextAlignment::Left;
    std::optional<text::Font> m_itemFont;
    std::optional<Color> m_separatorColor;
    std::shared_ptr<View> m_backdrop;
    std::shared_ptr<TableView> m_table;
    std::unique_ptr<List> m_list;
};

}  // namespace oskit::ui
