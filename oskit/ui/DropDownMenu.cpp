/*
 * Opening builds a Backdrop that covers the window and holds a TableView placed just under the
 * button. A single List object, owned by the menu, serves as both the table's data source and its
 * delegate, and it reads the menu's items and row settings each time a row is shown. isOpen only
 * checks whether a backdrop exists, and close removes that backdrop and drops the table. The
 * button reaches open and close through its own TouchUpInside action.
 */
#include "oskit/ui/DropDownMenu.h"

#include "oskit/ui/TableView.h"
#include "oskit/ui/Window.h"

namespace oskit::ui {

namespace {

// Takes a tap anywhere outside the list and closes it.
class Backdrop : public View {
public:
    std::function<void()> onTap;
    void touchesEnded(const TouchList&) override {
        if (onTap) {
            onTap();
        }
    }
};

}  // namespace

class DropDownMenu::List : public TableViewDataSource, public TableViewDelegate {
public:
    explicit List(DropDownMenu& menu) : m_menu(menu) {}
    int numberOfRows(TableView&, int) override { return static_cast<int>(m_menu.m_items.size()); }
    TableViewCellPtr cellForRow(TableView& table, IndexPath ip) override {
        auto cell = table.dequeueReusableCell("item", ip);
        // ip.row indexes m_items directly; setItems reloads an open table so the row count follows
        // the items.
        cell->textLabel().setText(m_menu.m_items[static_cast<std::size_t>(ip.row)]);
        cell->textLabel().setFont(m_menu.m_itemFont ? *m_menu.m_itemFont : m_menu.font());
        cell->textLabel().setTextAlignment(m_menu.m_itemAlignment);
        // When m_selected is -1, no row gets the check mark.
        cell->setAccessory(m_menu.m_checkmark && ip.row == m_menu.m_selected ? TableViewCell::Accessory::Checkmark
                                                                             : TableViewCell::Accessory::None);
        // Runs after the default look, so what styleRow sets wins.
        if (m_menu.styleRow) {
            m_menu.styleRow(*cell, ip.row);
        }
        return cell;
    }
    void didSelectRow(TableView&, IndexPath ip) override {
        DropDownMenu& menu = m_menu;
        // The order is: update the selection and the title, close the list, then call onSelect. So
        // onSelect sees the menu closed with the new selectedIndex already set.
        menu.setSelectedIndex(ip.row);
        menu.close();
        if (menu.onSelect) {
            menu.onSelect(ip.row, menu.m_items[static_cast<std::size_t>(ip.row)]);
        }
    }

private:
    DropDownMenu& m_menu;
};

DropDownMenu::DropDownMenu(Rect frame) : Button(frame), m_list(std::make_unique<List>(*this)) {
    setTitleColor(Color::black());
    setBackgroundColor(Color::white());
    setBorder(0.5, Color::gray(0.7));
    setCornerRadius(4);
    // Taps on the button toggle the list, through the Control target/action path.
    addTarget(this, &DropDownMenu::toggle, TouchUpInside);
}

DropDownMenu::~DropDownMenu() {
    // Takes the backdrop out of the window, since its onTap captures this menu.
    close();
}

void DropDownMenu::setItems(std::vector<std::string> items) {
    m_items = std::move(items);
    // A selection past the new end resets to -1 with an empty title. For example, index 3 with 2
    // new items gives -1. A selection still in range keeps its index, and the title is not
    // refreshed.
    if (m_selected >= static_cast<int>(m_items.size())) {
        m_selected = -1;
        setTitle("");
    }
    if (m_table) {
        m_table->reloadData();
    }
}

void DropDownMenu::setSelectedIndex(int index) {
    // Out-of-range indices are ignored, so this cannot clear the selection back to -1.
    if (index < 0 || index >= static_cast<int>(m_items.size())) {
        return;
    }
    m_selected = index;
    setTitle(m_items[static_cast<std::size_t>(index)]);
}

void DropDownMenu::toggle(Control&) {
    isOpen() ? close() : open();
}

void DropDownMenu::open() {
    Window* w = window();
    // Needs a window to lie in; it does nothing when already open or when there are no items.
    if (!w || isOpen() || m_items.empty()) {
        return;
    }
    auto backdrop = std::make_shared<Backdrop>();
    backdrop->setFrame(w->bounds());
    backdrop->onTap = [this] { close(); };
    const Rect anchor = frameInWindow();
    // The list is capped at m_maxRows rows: with 8 items, 5 max rows and a row height of 36, it is
    // 180 high and scrolls.
    const int rows = std::min(m_maxRows, static_cast<int>(m_items.size()));
    // The backdrop spans the window bounds, so the window-space anchor places the table at the
    // button's bottom-left corner.
    m_table = std::make_shared<TableView>(
        Rect(anchor.minX(), anchor.maxY(), anchor.size.width, rows * m_rowHeight));
    m_table->registerClass<TableViewCell>("item");
    m_table->setRowHeight(m_rowHeight);
    m_table->setDataSource(m_list.get());
    m_table->setDelegate(m_list.get());
    m_table->setBorder(0.5, Color::gray(0.7));
    if (m_separatorColor) {
        m_table->setSeparatorColor(*m_separatorColor);
    }
    backdrop->addSubview(m_table);
    w->addSubview(backdrop);
    // The backdrop is stored only after everything is built, so isOpen stays false until then.
    m_backdrop = backdrop;
    if (onOpenChange) {
        onOpenChange(true);
    }
}

void DropDownMenu::close() {
    if (!m_backdrop) {
        return;
    }
    m_backdrop->removeFromSuperview();
    m_backdrop.reset();
    m_table.reset();
    if (onOpenChange) {
        onOpenChange(false);
    }
}

}  // namespace oskit::ui
