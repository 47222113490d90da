/*
 * Lays out rows grouped in sections inside a scroll view and keeps cells only for the rows on
 * screen. computeLayout asks the data source and delegate for counts and heights. It stores the
 * header top, row tops and footer height of each section. The result is cached until a setter or
 * reload clears m_layoutValid, and ensureLayout rebuilds it on demand. layoutSubviews uses the
 * cache to pick the rows that meet the visible bounds, returns off-screen cells to the reuse pool
 * before asking for new ones, and then places header and footer views. Selection lives in
 * m_selected and is pushed onto cells as they appear; taps reach it through the recognizer added
 * in the constructor.
 */
#include "oskit/ui/TableView.h"

#include <algorithm>
#include <cstdio>

#include "oskit/ui/Control.h"
#include "oskit/ui/LayoutEngine.h"
#include "oskit/ui/Window.h"

namespace oskit::ui {

namespace {
// Height of a header or footer that has a title but no explicit height, in either style.
constexpr double kTitledHeaderHeight = 28;
// Height of an untitled header or footer in the grouped style; the plain style uses 0.
constexpr double kGroupedGap = 18;

// The label of a section title (plain style: grey band; grouped: small grey text).
ViewPtr titleView(const std::string& title, TableView::Style style) {
    auto label = std::make_shared<Label>();
    label->setText("    " + title);
    label->setFont(Font::system(style == TableView::Style::Plain ? 15 : 13));
    label->setTextColor(style == TableView::Style::Plain ? Color::black() : Color::gray(0.43));
    label->setBackgroundColor(style == TableView::Style::Plain ? Color::gray(0.97) : Color::clear());
    return label;
}
}  // namespace

TableView::TableView(Rect frame, Style style) : ScrollView(frame), m_style(style) {
    setBackgroundColor(style == Style::Plain ? Color::white() : Color::hex(0xEFEFF4));
    setAlwaysBounceVertical(true);
    // onTap ignores every state but Ended; cancelsTouchesInView is off so the views under the
    // touch still receive it.
    auto tap = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer& r) { onTap(r); });
    tap->setCancelsTouchesInView(false);
    addGestureRecognizer(tap);
}

void TableView::setDataSource(TableViewDataSource* dataSource) {
    // Only marks the layout stale: cells already on screen stay until computeLayout drops those
    // whose rows no longer exist, so surviving rows keep their old cells.
    m_dataSource = dataSource;
    m_layoutValid = false;
    setNeedsLayout();
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    m_tableDelegate = delegate;
    // The same object also gets the scroll view's callbacks, as TableViewDelegate derives from
    // ScrollViewDelegate; its heights may differ, so the layout is marked stale.
    ScrollView::setDelegate(delegate);
    m_layoutValid = false;
    setNeedsLayout();
}

void TableView::setRowHeight(double height) {
    // Only the exact value kAutomaticDimension (-1) survives as a negative; any other negative
    // becomes 0, e.g. -5 gives rows of height 0.
    m_rowHeight = height == kAutomaticDimension ? height : std::max(0.0, height);
    m_layoutValid = false;
    setNeedsLayout();
}

void TableView::setSectionHeaderHeight(double height) {
    // Any negative value means the default chosen by defaultHeaderHeight; the footer height below
    // follows the same rule.
    m_sectionHeaderHeight = height;
    m_layoutValid = false;
    setNeedsLayout();
}

void TableView::setSectionFooterHeight(double height) {
    m_sectionFooterHeight = height;
    m_layoutValid = false;
    setNeedsLayout();
}

void TableView::setSeparatorStyle(SeparatorStyle style) {
    // Only cells on screen are updated here; a pooled cell gets the current settings from
    // configureSeparator when layoutSubviews shows it again.
    m_separatorStyle = style;
    for (auto& [ip, cell] : m_visible) {
        configureSeparator(*cell, ip);
    }
}

void TableView::setSeparatorColor(const Color& color) {
    m_separatorColor = color;
    setSeparatorStyle(m_separatorStyle);
}

void TableView::setSeparatorInsetLeft(double left) {
    m_separatorLeft = left;
    setSeparatorStyle(m_separatorStyle);
}

// The header's height is read from its frame when the layout is computed and pushes every section
// down by that much; its origin and width are set in layoutSubviews.
void TableView::setTableHeaderView(ViewPtr view) {
    if (m_tableHeader) {
        m_tableHeader->removeFromSuperview();
    }
    m_tableHeader = std::move(view);
    if (m_tableHeader) {
        addSubview(m_tableHeader);
    }
    m_layoutValid = false;
    setNeedsLayout();
}

void TableView::setTableFooterView(ViewPtr view) {
    if (m_tableFooter) {
        m_tableFooter->removeFromSuperview();
    }
    m_tableFooter = std::move(view);
    if (m_tableFooter) {
        addSubview(m_tableFooter);
    }
    m_layoutValid = false;
    setNeedsLayout();
}

// --- cells

void TableView::registerCell(const std::string& identifier, CellFactory factory) {
    m_pool.registerFactory(identifier, std::move(factory));
}

TableViewCellPtr TableView::dequeueReusableCell(const std::string& identifier) {
    return m_pool.take(identifier);
}

TableViewCellPtr TableView::dequeueReusableCell(const std::string& identifier, IndexPath) {
    // Pooled cells come first; the registered factory is used only when this identifier's pool is
    // empty, and null comes back when no factory is registered.
    TableViewCellPtr cell = m_pool.takeOrMake(identifier, "TableView");
    // A cell built without an identifier gets this one, so enqueue later returns it to this pool.
    if (cell && cell->m_reuseIdentifier.empty()) {
        cell->m_reuseIdentifier = identifier;
    }
    return cell;
}

std::size_t TableView::reusePoolSize(const std::string& identifier) const {
    return m_pool.size(identifier);
}

void TableView::enqueue(const TableViewCellPtr& cell) {
    // The cell leaves the view tree before it is pooled, then goes back under its own identifier.
    cell->removeFromSuperview();
    m_pool.put(cell, cell->reuseIdentifier());
}

// --- data

void TableView::reloadData() {
    // Every visible cell is pooled and every section view dropped, so the next layout asks the
    // data source again for counts, heights, cells and section views; the selection is cleared
    // too.
    for (auto& [ip, cell] : m_visible) {
        enqueue(cell);
    }
    m_visible.clear();
    for (auto* views : {&m_headers, &m_footers}) {
        for (auto& [section, view] : *views) {
            view->removeFromSuperview();
        }
        views->clear();
    }
    m_selected.clear();
    m_layoutValid = false;
    setNeedsLayout();
}

void TableView::reloadRows(const std::vector<IndexPath>& rows) {
    // Only rows with a cell on screen lose it; the whole layout is still rebuilt, so every height
    // is asked for again, not only those of the listed rows.
    for (const IndexPath& ip : rows) {
        auto it = m_visible.find(ip);
        if (it != m_visible.end()) {
            enqueue(it->second);
            m_visible.erase(it);
        }
    }
    m_layoutValid = false;
    setNeedsLayout();
}

void TableView::reloadSections(const std::set<int>& sections) {
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (sections.count(it->first.section)) {
            enqueue(it->second);
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    // Their header and footer views are dropped so makeSectionView builds them anew; selection in
    // these sections is kept unless computeLayout finds the rows gone.
    for (auto* views : {&m_headers, &m_footers}) {
        for (int section : sections) {
            auto it = views->find(section);
            if (it != views->end()) {
                it->second->removeFromSuperview();
                views->erase(it);
            }
        }
    }
    m_layoutValid = false;
    setNeedsLayout();
}

int TableView::numberOfSections() {
    ensureLayout();
    return static_cast<int>(m_sections.size());
}

int TableView::numberOfRows(int section) {
    ensureLayout();
    if (section < 0 || section >= static_cast<int>(m_sections.size())) {
        return 0;
    }
    // rowTops holds one entry per row plus the end of the rows, e.g. 3 rows give 4 entries and a
    // count of 3.
    return static_cast<int>(m_sections[section].rowTops.size()) - 1;
}

// Uses the table's fixed height when it is 0 or more, else 28 when the data source has a title,
// else 18 in the grouped style and 0 in the plain one. Only computeLayout's section loop calls
// this, and that loop runs only with a data source set.
double TableView::defaultHeaderHeight(int section) {
    if (m_sectionHeaderHeight >= 0) {
        return m_sectionHeaderHeight;
    }
    if (!m_dataSource->titleForHeader(*this, section).empty()) {
        return kTitledHeaderHeight;
    }
    return m_style == Style::Grouped ? kGroupedGap : 0;
}

double TableView::defaultFooterHeight(int section) {
    if (m_sectionFooterHeight >= 0) {
        return m_sectionFooterHeight;
    }
    if (!m_dataSource->titleForFooter(*this, section).empty()) {
        return kTitledHeaderHeight;
    }
    return m_style == Style::Grouped ? kGroupedGap : 0;
}

double TableView::measureRow(IndexPath ip) {
    // Measures a row with a real cell, so the data source's cellForRow is called here and again
    // when the row is shown.
    TableViewCellPtr cell = m_dataSource ? m_dataSource->cellForRow(*this, ip) : nullptr;
    if (!cell) {
        return 0;
    }
    // The content view gets the table's width less the accessory, as the cell's layout gives it.
    const double width = bounds().size.width;
    // Gives the cell the table's width and its own height, at least 1; the cell's layout then
    // narrows the content view by any accessory, e.g. 320 - 30 = 290.
    cell->setFrame(Rect(0, 0, width, std::max(1.0, cell->frame().size.height)));
    cell->layoutIfNeeded();
    View& content = cell->contentView();
    const double height = LayoutEngine::fittingHeight(content, content.frame().size.width);
    // A cell already on screen keeps its place; any other goes straight back to its pool.
    if (!cell->superview()) {
        enqueue(cell);
    }
    return height;
}

// Walks the sections with a running y: table header, each section's header, rows and footer, then
// the table footer. A 100-high table header and one plain untitled section of two 44 rows give top
// 100, rowTops [100, 144, 188] and a content height of 188.
void TableView::computeLayout() {
    m_sections.clear();
    m_hasAutomaticRows = false;
    m_measuredWidth = bounds().size.width;
    double y = m_tableHeader ? m_tableHeader->frame().size.height : 0;
    // A negative section or row count is treated as 0.
    const int sections = m_dataSource ? std::max(0, m_dataSource->numberOfSections(*this)) : 0;
    for (int s = 0; s < sections; ++s) {
        SectionLayout layout;
        layout.top = y;
        std::optional<double> header =
            m_tableDelegate ? m_tableDelegate->heightForHeader(*this, s) : std::nullopt;
        // value_or evaluates defaultHeaderHeight even when the delegate gives a height, so
        // titleForHeader is still called; negative heights become 0.
        layout.headerHeight = std::max(0.0, header.value_or(defaultHeaderHeight(s)));
        y += layout.headerHeight;
        const int rows = std::max(0, m_dataSource->numberOfRows(*this, s));
        layout.rowTops.reserve(static_cast<std::size_t>(rows) + 1);
        for (int r = 0; r < rows; ++r) {
            layout.rowTops.push_back(y);
            std::optional<double> h =
                m_tableDelegate ? m_tableDelegate->heightForRow(*this, {s, r}) : std::nullopt;
            // The delegate's height wins over the table's rowHeight; kAutomaticDimension from
            // either one measures the row's cell.
            double height = h.value_or(m_rowHeight);
            if (height == kAutomaticDimension) {
                height = measureRow({s, r});
                m_hasAutomaticRows = true;
            }
            // Other negative heights add nothing, giving a zero-height row that layoutSubviews
            // never shows.
            y += std::max(0.0, height);
        }
        // The end of the last row, where the footer starts.
        layout.rowTops.push_back(y);
        std::optional<double> footer =
            m_tableDelegate ? m_tableDelegate->heightForFooter(*this, s) : std::nullopt;
        layout.footerHeight = std::max(0.0, footer.value_or(defaultFooterHeight(s)));
        y += layout.footerHeight;
        m_sections.push_back(std::move(layout));
    }
    if (m_tableFooter) {
        y += m_tableFooter->frame().size.height;
    }
    // Set before the pruning below because numberOfRows calls ensureLayout; without it each of
    // those calls would recompute the whole layout.
    m_layoutValid = true;
    // Rows that no longer exist lose their cells and their selection.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        const IndexPath ip = it->first;
        if (ip.section >= sections || ip.row >= numberOfRows(ip.section)) {
            enqueue(it->second);
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(m_selected, [&](const IndexPath& ip) {
        return ip.section >= sections || ip.row >= numberOfRows(ip.section);
    });
    setContentSize({bounds().size.width, y});
}

void TableView::ensureLayout() {
    if (!m_layoutValid) {
        computeLayout();
    }
}

// --- geometry

Rect TableView::rectForRow(IndexPath ip) {
    ensureLayout();
    // An index path outside the layout gives a default Rect.
    if (ip.section < 0 || ip.section >= static_cast<int>(m_sections.size()) || ip.row < 0 ||
        ip.row >= numberOfRows(ip.section)) {
        return {};
    }
    const auto& tops = m_sections[ip.section].rowTops;
    // The height is the gap to the next entry of rowTops, so the last row ends at the sentinel.
    return Rect(0, tops[ip.row], bounds().size.width, tops[ip.row + 1] - tops[ip.row]);
}

Rect TableView::rectForHeader(int section) {
    ensureLayout();
    if (section < 0 || section >= static_cast<int>(m_sections.size())) {
        return {};
    }
    const SectionLayout& l = m_sections[section];
    return Rect(0, l.top, bounds().size.width, l.headerHeight);
}

Rect TableView::rectForFooter(int section) {
    ensureLayout();
    if (section < 0 || section >= static_cast<int>(m_sections.size())) {
        return {};
    }
    const SectionLayout& l = m_sections[section];
    return Rect(0, l.rowTops.back(), bounds().size.width, l.footerHeight);
}

std::optional<IndexPath> TableView::indexPathForRow(Point point) {
    ensureLayout();
    // Finds the first section whose header starts below the point; the one before it is the only
    // section that can hold the point.
    auto section = std::upper_bound(m_sections.begin(), m_sections.end(), point.y,
                                    [](double y, const SectionLayout& l) { return y < l.top; });
    if (section == m_sections.begin()) {
        return std::nullopt;
    }
    --section;
    const auto& tops = section->rowTops;
    // Points in the header, in the footer or in a section with no rows (one entry, so front equals
    // back) give nullopt.
    if (point.y >= tops.back() || point.y < tops.front()) {
        return std::nullopt;
    }
    // With tops [100, 144, 188] and y = 150, upper_bound finds 188 (index 2), so the row is 1. A
    // zero-height row shares its top with the next row and is never returned.
    const auto row = std::upper_bound(tops.begin(), tops.end(), point.y) - tops.begin() - 1;
    return IndexPath{static_cast<int>(section - m_sections.begin()), static_cast<int>(row)};
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    // Runs a pending layout first so the list matches the current scroll offset; paths come in the
    // map's IndexPath order.
    layoutIfNeeded();
    std::vector<IndexPath> out;
    for (const auto& [ip, cell] : m_visible) {
        out.push_back(ip);
    }
    return out;
}

std::vector<TableViewCellPtr> TableView::visibleCells() {
    layoutIfNeeded();
    std::vector<TableViewCellPtr> out;
    for (const auto& [ip, cell] : m_visible) {
        out.push_back(cell);
    }
    return out;
}

TableViewCellPtr TableView::cellForRow(IndexPath ip) {
    layoutIfNeeded();
    auto it = m_visible.find(ip);
    return it == m_visible.end() ? nullptr : it->second;
}

void TableView::scrollToRow(IndexPath ip, ScrollPosition position, bool animated) {
    const Rect row = rectForRow(ip);
    if (row.isEmpty()) {
        return;
    }
    const double height = bounds().size.height;
    double y = contentOffset().y;
    // Top, Middle and Bottom set the offset from the row's edge or centre and the table's height;
    // a row with midY 300 in a 200-high table gives y = 200 for Middle.
    switch (position) {
        case ScrollPosition::Top:
            y = row.minY();
            break;
        case ScrollPosition::Middle:
            y = row.midY() - height / 2;
            break;
        case ScrollPosition::Bottom:
            y = row.maxY() - height;
            break;
        case ScrollPosition::None:
            // None scrolls only as far as needed to show the row and skips the clamp below.
            scrollRectToVisible(row, animated);
            return;
    }
    // Kept inside the scroll range, so a row near the end of the content cannot reach the top.
    y = std::clamp(y, minimumOffset().y, maximumOffset().y);
    setContentOffset({contentOffset().x, y}, animated);
}

// --- layout

void TableView::configureSeparator(TableViewCell& cell, IndexPath) {
    // Width 0 for SeparatorStyle::None also stops the cell drawing unless it has an accessory.
    cell.m_separatorWidth = m_separatorStyle == SeparatorStyle::SingleLine ? 0.5 : 0;
    cell.m_separatorLeft = m_separatorLeft;
    cell.m_separatorColor = m_separatorColor;
    cell.setNeedsDisplay();
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // Automatic heights were measured at m_measuredWidth, so a new width forces a full recompute;
    // fixed heights do not depend on the width.
    if (m_hasAutomaticRows && bounds().size.width != m_measuredWidth) {
        m_layoutValid = false;  // measured rows depend on the width
    }
    ensureLayout();
    const double width = bounds().size.width;
    if (contentSize().width != width) {
        setContentSize({width, contentSize().height});
    }
    if (m_tableHeader) {
        m_tableHeader->setFrame(Rect(0, 0, width, m_tableHeader->frame().size.height));
    }
    if (m_tableFooter) {
        const double h = m_tableFooter->frame().size.height;
        // The footer ends at the bottom of the content, which computeLayout made tall enough for
        // it.
        m_tableFooter->setFrame(Rect(0, contentSize().height - h, width, h));
    }
    const Rect visible = bounds();
    // The rows on screen.
    std::vector<IndexPath> wanted;
    for (std::size_t s = 0; s < m_sections.size(); ++s) {
        const SectionLayout& l = m_sections[s];
        if (l.bottom() <= visible.minY() || l.top >= visible.maxY()) {
            continue;
        }
        const auto& tops = l.rowTops;
        // Searches the tops without the sentinel for the first one above visible.minY, then steps
        // back to the row containing minY. With tops [0, 44, 88, 132] and a view of 50..100 it
        // finds 88, steps back to 44, and rows 1 and 2 are wanted.
        auto first = std::upper_bound(tops.begin(), tops.end() - 1, visible.minY());
        if (first != tops.begin()) {
            --first;
        }
        for (auto it = first; it + 1 != tops.end() && *it < visible.maxY(); ++it) {
            // A row is wanted only if it ends below the visible top and has a non-zero height.
            if (*(it + 1) > visible.minY() && *(it + 1) > *it) {
                wanted.push_back({static_cast<int>(s), static_cast<int>(it - tops.begin())});
            }
        }
    }
    // Cells that left the screen go to their pools first, so the new rows can reuse them.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        // binary_search needs wanted sorted; it is filled section by section and row by row, which
        // relies on IndexPath ordering the same way.
        if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            enqueue(it->second);
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    // Rows that already have a cell only get a new frame; the rest ask the data source, which can
    // dequeue a cell pooled just above.
    for (const IndexPath& ip : wanted) {
        const Rect frame = rectForRow(ip);
        auto it = m_visible.find(ip);
        if (it != m_visible.end()) {
            it->second->setFrame(frame);
            continue;
        }
        if (!m_dataSource) {
            break;
        }
        TableViewCellPtr cell = m_dataSource->cellForRow(*this, ip);
        if (!cell) {
            // The row stays without a cell and is asked for again on the next layout.
            std::fprintf(stderr,
                         "oskit::ui::TableView: the data source gave no cell for row %d of section %d\n",
                         ip.row, ip.section);
            continue;
        }
        cell->setFrame(frame);
        // A reused cell may carry another row's selection state, so it is set from m_selected each
        // time.
        cell->setSelected(m_selected.count(ip) > 0);
        configureSeparator(*cell, ip);
        // Index 0 keeps cells below the section views and the table header and footer.
        insertSubview(cell, 0);
        m_visible[ip] = cell;
        if (m_tableDelegate) {
            // Fires only for cells newly put on screen, not for ones whose frame was just moved.
            m_tableDelegate->willDisplayCell(*this, *cell, ip);
        }
    }
    placeSectionViews(visible);
}

// A delegate's view comes first, then a title label from the data source; null leaves the
// section's space empty.
ViewPtr TableView::makeSectionView(int section, bool header) {
    ViewPtr view;
    if (m_tableDelegate) {
        view = header ? m_tableDelegate->viewForHeader(*this, section)
                      : m_tableDelegate->viewForFooter(*this, section);
    }
    if (!view && m_dataSource) {
        const std::string title = header ? m_dataSource->titleForHeader(*this, section)
                                         : m_dataSource->titleForFooter(*this, section);
        if (!title.empty()) {
            view = titleView(title, m_style);
        }
    }
    return view;
}

void TableView::placeSectionViews(const Rect& visible) {
    // Footers are placed in the first pass, headers in the second.
    for (int header = 0; header < 2; ++header) {
        auto& views = header ? m_headers : m_footers;
        for (std::size_t s = 0; s < m_sections.size(); ++s) {
            const SectionLayout& l = m_sections[s];
            const int section = static_cast<int>(s);
            Rect r = header ? Rect(0, l.top, visible.size.width, l.headerHeight)
                            : Rect(0, l.rowTops.back(), visible.size.width, l.footerHeight);
            if (header && m_style == Style::Plain) {
                // Sticks to the top while its section is under it, pushed up by the next one.
                const double top = visible.minY() + contentInset().top;
                // Pinned below the content inset at the visible top, but never above its own slot
                // nor overlapping the footer. With top 100, header 28 and rows ending at 400, a
                // visible top of 200 puts it at 200 and one of 390 at 372. The max keeps the
                // clamp's bounds ordered when the rows are shorter than the header.
                r.origin.y = std::clamp(top, l.top, std::max(l.top, l.rowTops.back() - l.headerHeight));
            }
            // Zero-height or off-screen section views are removed and forgotten, so
            // makeSectionView is asked again when they return.
            const bool show = r.size.height > 0 && r.maxY() > visible.minY() && r.minY() < visible.maxY();
            auto it = views.find(section);
            if (!show) {
                if (it != views.end()) {
                    it->second->removeFromSuperview();
                    views.erase(it);
                }
                continue;
            }
            if (it == views.end()) {
                ViewPtr view = makeSectionView(section, header);
                if (!view) {
                    // Nothing is stored for a section without a view, so it is asked again on each
                    // layout while on screen.
                    continue;
                }
                it = views.emplace(section, view).first;
            }
            it->second->setFrame(r);
            addSubview(it->second);  // above the rows
        }
    }
}

// --- selection

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    // The smallest selected path in set order, not the one selected last.
    if (m_selected.empty()) {
        return std::nullopt;
    }
    return *m_selected.begin();
}

void TableView::selectRow(IndexPath ip, bool animated, ScrollPosition position) {
    // numberOfRows is 0 for a section out of range, so such paths are rejected too; the delegate
    // is not told of this selection.
    if (ip.section < 0 || ip.row < 0 || ip.row >= numberOfRows(ip.section)) {
        return;
    }
    if (!m_allowsMultipleSelection) {
        // Iterates a copy because deselectRow erases from m_selected.
        for (const IndexPath& old : std::set<IndexPath>(m_selected)) {
            if (old != ip) {
                deselectRow(old, animated);
            }
        }
    }
    m_selected.insert(ip);
    if (auto it = m_visible.find(ip); it != m_visible.end()) {
        it->second->setSelected(true, animated);
    }
    if (position != ScrollPosition::None) {
        scrollToRow(ip, position, animated);
    }
}

void TableView::deselectRow(IndexPath ip, bool animated) {
    // Erasing an unselected path does nothing; there is no range check and the delegate is not
    // told.
    m_selected.erase(ip);
    if (auto it = m_visible.find(ip); it != m_visible.end()) {
        it->second->setSelected(false, animated);
    }
}

void TableView::onTap(GestureRecognizer& recognizer) {
    if (!m_allowsSelection || recognizer.state() != GestureRecognizer::State::Ended) {
        return;
    }
    const Point p = recognizer.locationIn(this);
    // Taps on headers, footers or empty space map to no row and are ignored.
    const std::optional<IndexPath> ip = indexPathForRow(p);
    if (!ip) {
        return;
    }
    // A control inside the row takes the tap itself.
    if (Window* w = window()) {
        // Hit-tests in window coordinates and walks up from the hit view to the table; any Control
        // on the way keeps the tap.
        for (View* v = w->hitTest(recognizer.locationIn(nullptr)); v && v != this; v = v->superview()) {
            if (dynamic_cast<Control*>(v)) {
                return;
            }
        }
    }
    if (m_tableDelegate && !m_tableDelegate->shouldSelectRow(*this, *ip)) {
        return;
    }
    // With multiple selection a tap on a selected row toggles it off.
    if (m_allowsMultipleSelection && m_selected.count(*ip)) {
        deselectRow(*ip, false);
        if (m_tableDelegate) {
            m_tableDelegate->didDeselectRow(*this, *ip);
        }
        return;
    }
    // Collected before selectRow drops them, so the delegate can be told afterwards; with multiple
    // selection nothing is dropped.
    std::vector<IndexPath> dropped;
    if (!m_allowsMultipleSelection) {
        for (const IndexPath& old : m_selected) {
            if (old != *ip) {
                dropped.push_back(old);
            }
        }
    }
    selectRow(*ip, false, ScrollPosition::None);
    // Deselections are reported before the new selection.
    if (m_tableDelegate) {
        for (const IndexPath& old : dropped) {
            m_tableDelegate->didDeselectRow(*this, old);
        }
        m_tableDelegate->didSelectRow(*this, *ip);
    }
}

}  // namespace oskit::ui
