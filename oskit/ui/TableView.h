#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "oskit/ui/IndexPath.h"
#include "oskit/ui/ReusePool.h"
#include "oskit/ui/ScrollView.h"
#include "oskit/ui/TableViewCell.h"

namespace oskit::ui {

class TableView;

// Where the rows come from (UITableViewDataSource).
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView&) { return 1; }
    virtual int numberOfRows(TableView&, int section) = 0;
    // Usually a cell from TableView::dequeueReusableCell, filled for the row.
    virtual TableViewCellPtr cellForRow(TableView&, IndexPath indexPath) = 0;
    virtual std::string titleForHeader(TableView&, int section) { return {}; }
    virtual std::string titleForFooter(TableView&, int section) { return {}; }
};

// Row sizes, section views and selection (UITableViewDelegate); every method is optional. A height
// of nullopt means the table's default.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> heightForRow(TableView&, IndexPath) { return std::nullopt; }
    virtual std::optional<double> heightForHeader(TableView&, int section) { return std::nullopt; }
    virtual std::optional<double> heightForFooter(TableView&, int section) { return std::nullopt; }
    virtual ViewPtr viewForHeader(TableView&, int section) { return nullptr; }
    virtual ViewPtr viewForFooter(TableView&, int section) { return nullptr; }
    virtual void willDisplayCell(TableView&, TableViewCell&, IndexPath) {}
    // Return false to refuse the selection.
    virtual bool shouldSelectRow(TableView&, IndexPath) { return true; }
    virtual void didSelectRow(TableView&, IndexPath) {}
    virtual void didDeselectRow(TableView&, IndexPath) {}
};

// Rows in sections (UITableView) inside a vertical scroll view. Only the rows on screen have cells:
// a cell that scrolls off goes to its identifier's reuse pool, and dequeueReusableCell hands pooled
// cells out first-in first-out (the one that left the screen first comes back first) before the
// registered factory makes a new one. Heights are asked for every row when the data is (re)loaded.
// In the plain style section headers stay at the top while their section scrolls under them.
class TableView : public ScrollView {
public:
    enum class Style { Plain, Grouped };
    enum class SeparatorStyle { None, SingleLine };
    enum class ScrollPosition { None, Top, Middle, Bottom };
    using CellFactory = std::function<TableViewCellPtr()>;

    // A row height (or a delegate's) that asks the row's cell: UITableViewAutomaticDimension.
    static constexpr double kAutomaticDimension = -1;

    explicit TableView(Rect frame = {}, Style style = Style::Plain);

    Style style() const { return m_style; }
    void setDataSource(TableViewDataSource* dataSource);
    void setDelegate(TableViewDelegate* delegate);
    TableViewDataSource* dataSource() const { return m_dataSource; }
    TableViewDelegate* tableDelegate() const { return m_tableDelegate; }

    double rowHeight() const { return m_rowHeight; }
    // kAutomaticDimension: each row is as high as its cell's constraints make its content view at
    // the table's width. Such rows are measured when the data is (re)loaded and when the width
    // changes, each with a cell of the data source that then goes to its reuse pool.
    void setRowHeight(double height);
    void setSectionHeaderHeight(double height);
    void setSectionFooterHeight(double height);
    void setSeparatorStyle(SeparatorStyle style);
    void setSeparatorColor(const Color& color);
    void setSeparatorInsetLeft(double left);
    // Views above the first and below the last section, as wide as the table.
    void setTableHeaderView(ViewPtr view);
    void setTableFooterView(ViewPtr view);
    const ViewPtr& tableHeaderView() const { return m_tableHeader; }
    const ViewPtr& tableFooterView() const { return m_tableFooter; }

    // --- cells
    void registerCell(const std::string& identifier, CellFactory factory);
    template <class Cell>
    void registerClass(const std::string& identifier) {
        registerCell(identifier, [identifier] { return std::make_shared<Cell>(identifier); });
    }
    // A pooled cell of the identifier, or null when the pool is empty.
    TableViewCellPtr dequeueReusableCell(const std::string& identifier);
    // A pooled cell, or a new one from the registered factory (null, with a log line, when none is).
    TableViewCellPtr dequeueReusableCell(const std::string& identifier, IndexPath indexPath);
    std::size_t reusePoolSize(const std::string& identifier) const;

    // --- data
    void reloadData();
    void reloadRows(const std::vector<IndexPath>& rows);
    void reloadSections(const std::set<int>& sections);
    int numberOfSections();
    int numberOfRows(int section);

    // --- geometry (content coordinates)
    Rect rectForRow(IndexPath indexPath);
    Rect rectForHeader(int section);
    Rect rectForFooter(int section);
    std::optional<IndexPath> indexPathForRow(Point point);
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::vector<TableViewCellPtr> visibleCells();
    // The cell on screen for the row, or null.
    TableViewCellPtr cellForRow(IndexPath indexPath);
    void scrollToRow(IndexPath indexPath, ScrollPosition position, bool animated);

    // --- selection
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }
    std::optional<IndexPath> indexPathForSelectedRow() const;
    const std::set<IndexPath>& indexPathsForSelectedRows() const { return m_selected; }
    void selectRow(IndexPath indexPath, bool animated, ScrollPosition position);
    void deselectRow(IndexPath indexPath, bool animated);

protected:
    void layoutSubviews() override;
    void contentOffsetDidChange() override { setNeedsLayout(); }

private:
    struct SectionLayout {
        double top = 0;  // of the header
        double headerHeight = 0;
        std::vector<double> rowTops;  // row i starts at rowTops[i]; one more entry: the end of the rows
        double footerHeight = 0;
        double bottom() const { return rowTops.back() + footerHeight; }
    };
    void computeLayout();
    void ensureLayout();
    void placeSectionViews(const Rect& visible);
    void enqueue(const TableViewCellPtr& cell);
    void configureSeparator(TableViewCell& cell, IndexPath indexPath);
    void onTap(GestureRecognizer& recognizer);
    double measureRow(IndexPath indexPath);
    double defaultHeaderHeight(int section);
    double defaultFooterHeight(int section);
    ViewPtr makeSectionView(int section, bool header);

    Style m_style;
    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_tableDelegate = nullptr;
    double m_rowHeight = 44;
    bool m_hasAutomaticRows = false;
    double m_measuredWidth = -1;        // the width automatic rows were measured at
    double m_sectionHeaderHeight = -1;  // -1: by style and title
    double m_sectionFooterHeight = -1;
    SeparatorStyle m_separatorStyle = SeparatorStyle::SingleLine;
    Color m_separatorColor = Color::gray(0.85);
    double m_separatorLeft = 15;
    ViewPtr m_tableHeader;
    ViewPtr m_tableFooter;

    ReusePool<TableViewCell> m_pool;
    std::map<IndexPath, TableViewCellPtr> m_visible;
    std::map<int, ViewPtr> m_headers;
    std::map<int, ViewPtr> m_footers;
    std::vector<SectionLayout> m_sections;
    bool m_layoutValid = false;

    bool m_allowsSelection = true;
    bool m_allowsMultipleSelection = false;
    std::set<IndexPath> m_selected;
};

}  // namespace oskit::ui
