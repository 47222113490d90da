/*
 * Tests a scrolling table of rows against a data source and delegate, inside a window run by a
 * virtual clock and a test driver. Rows answers both roles from a few public fields, and records
 * each row it is asked to build and each row selected. The Table fixture registers factories for
 * identifiers "A" and "B" that count every cell made, so a test can tell reuse from creation. Each
 * test changes the Rows fields, reloads or scrolls, and calls driver.settle() before it reads
 * frames, visible rows or counts. The expectations take an unset row height as 44 points in a
 * table 440 high, so ten rows show at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oskit/text/TextLayout.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TableView.h"
#include "oskit/ui/TestDriver.h"

using namespace oskit;
using namespace oskit::ui;

namespace {

// Rows "row N" of one section (or several); even rows use identifier "A", odd rows "B" when mixed.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    // Every section reports this same number of rows.
    int count = 100;
    int sections = 1;
    bool mixed = false;
    std::string prefix = "row";
    // Every path cellForRow was asked for, in order; tests clear it to see which rows a reload
    // fetches.
    std::vector<IndexPath> asked;
    std::vector<IndexPath> selected;
    // When empty, heightForRow returns nullopt, and the tests then expect the 44-point rows.
    std::function<std::optional<double>(IndexPath)> height;
    // Runs after the text is set on every cell handed out, reused ones included, so it must cope
    // with a cell it has already decorated.
    std::function<void(TableViewCell&, IndexPath)> decorate;

    int numberOfSections(TableView&) override { return sections; }
    int numberOfRows(TableView&, int) override { return count; }
    TableViewCellPtr cellForRow(TableView& table, IndexPath ip) override {
        asked.push_back(ip);
        // With mixed set, odd rows (row % 2 nonzero) take "B" cells and even rows take "A";
        // otherwise every row takes "A".
        auto cell = table.dequeueReusableCell(mixed && ip.row % 2 ? "B" : "A", ip);
        cell->textLabel().setText(prefix + " " + std::to_string(ip.section) + "." + std::to_string(ip.row));
        if (decorate) {
            decorate(*cell, ip);
        }
        return cell;
    }
    std::string titleForHeader(TableView&, int section) override {
        // A single section gets an empty title; with several, tests find the headers by this text.
        return sections > 1 ? "Section " + std::to_string(section) : "";
    }
    std::optional<double> heightForRow(TableView&, IndexPath ip) override {
        return height ? height(ip) : std::nullopt;
    }
    void didSelectRow(TableView&, IndexPath ip) override { selected.push_back(ip); }
};

class Table : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts at y 40 in the 480-high window and is 440 high, so window y equals content y plus
        // 40 when the offset is zero.
        table = std::make_shared<TableView>(Rect(0, 40, 320, 440));
        for (const char* id : {"A", "B"}) {
            // Each factory bumps made, which is how tests prove that no new cell was built.
            table->registerCell(id, [this, id] {
                ++made;
                return std::make_shared<TableViewCell>(id);
            });
        }
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        window->addSubview(table);
        // Runs the first layout, so every test starts with rows 0 to 9 on screen.
        driver.settle();
    }
    // Raw pointers are collected only for identity checks; a row without a live cell gives a null
    // entry.
    std::vector<const TableViewCell*> cellsOf(std::vector<IndexPath> paths) {
        std::vector<const TableViewCell*> out;
        for (IndexPath ip : paths) {
            out.push_back(table->cellForRow(ip).get());
        }
        return out;
    }
    // Reports "(none)" for a row with no cell on screen.
    std::string textOf(IndexPath ip) {
        auto cell = table->cellForRow(ip);
        return cell ? cell->textLabel().text() : "(none)";
    }

    VirtualClock clock;
    RunLoop loop{clock};
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{320, 480}, loop);
    TestDriver driver{*window};
    Rows rows;
    std::shared_ptr<TableView> table;
    int made = 0;
};

// Inclusive on both ends and always in section 0: range(3, 12) is ten paths.
std::vector<IndexPath> range(int first, int last) {
    std::vector<IndexPath> out;
    for (int r = first; r <= last; ++r) {
        out.push_back({0, r});
    }
    return out;
}

}  // namespace

// An offset of 3 * 44 = 132 pushes rows 0 to 2 off the top and brings rows 10 to 12 in; they must
// get the same three cells, in the order they left.
TEST_F(Table, OnlyVisibleRowsHaveCellsAndScrolledOffCellsComeBackFirstInFirstOut) {
    EXPECT_EQ(table->indexPathsForVisibleRows(), range(0, 9));
    EXPECT_EQ(made, 10);
    EXPECT_EQ(table->contentSize(), (Size{320, 4400}));
    const auto leaving = cellsOf(range(0, 2));
    table->setContentOffset({0, 3 * 44});
    driver.settle();
    EXPECT_EQ(table->indexPathsForVisibleRows(), range(3, 12));
    EXPECT_EQ(made, 10) << "no new cell: the three that left are reused";
    EXPECT_EQ(cellsOf(range(10, 12)), leaving) << "the first to leave is the first reused";
    EXPECT_EQ(textOf({0, 12}), "row 0.12");
    EXPECT_EQ(table->reusePoolSize("A"), 0u);
}

// The reload takes back the ten "A" cells, and even rows 0, 2, 4, 6 and 8 reuse five of them. The
// odd rows 1 to 9 need five new "B" cells, making 15.
TEST_F(Table, CellsAreReusedOnlyUnderTheirOwnIdentifier) {
    rows.mixed = true;
    table->reloadData();
    driver.settle();
    EXPECT_EQ(made, 10 + 5) << "reload pooled the ten A cells; the five odd rows needed B cells";
    const auto odds = cellsOf({{0, 1}, {0, 3}});
    // An offset of 176 shows rows 4 to 13; the B cells of rows 1 and 3 must go to the odd rows 11
    // and 13 coming in.
    table->setContentOffset({0, 4 * 44});
    driver.settle();
    EXPECT_EQ(cellsOf({{0, 11}, {0, 13}}), odds);
    EXPECT_EQ(made, 15);
    for (const auto& cell : table->visibleCells()) {
        // The cell's frame origin is a content point, which indexPathForRow maps back to the
        // cell's row.
        const bool odd = table->indexPathForRow(cell->frame().origin)->row % 2;
        EXPECT_EQ(cell->reuseIdentifier(), odd ? "B" : "A");
    }
}

// Row 50 at the top means an offset of 50 * 44 = 2200, and the reload must keep it.
TEST_F(Table, ReloadWhileScrolledKeepsTheOffsetAndShowsTheNewData) {
    table->scrollToRow({0, 50}, TableView::ScrollPosition::Top, false);
    driver.settle();
    EXPECT_EQ(table->contentOffset().y, 50 * 44);
    rows.prefix = "new";
    table->reloadData();
    driver.settle();
    EXPECT_EQ(table->contentOffset().y, 50 * 44);
    EXPECT_EQ(textOf({0, 50}), "new 0.50");
    EXPECT_EQ(made, 10) << "the reload reuses the cells it took back";

    // Twenty rows make 880 points of content, so the offset must come back to 880 - 440 = 440.
    // That leaves rows 10 to 19 showing.
    rows.count = 20;  // the content is now shorter than the offset
    table->reloadData();
    driver.settle();
    EXPECT_EQ(table->contentOffset().y, 20 * 44 - 440);
    EXPECT_EQ(table->indexPathsForVisibleRows(), range(10, 19));
}

TEST_F(Table, ReloadingARowAsksOnlyForThatRow) {
    rows.asked.clear();
    rows.prefix = "changed";
    table->reloadRows({{0, 3}});
    driver.settle();
    EXPECT_EQ(rows.asked, (std::vector<IndexPath>{{0, 3}}));
    EXPECT_EQ(textOf({0, 3}), "changed 0.3");
    EXPECT_EQ(textOf({0, 4}), "row 0.4");
}

// Every third row (row % 3 == 0) is 60 high and the rest 44. Steps of 731 points move the table
// well past a screenful each time, and no step may leave more than eleven cells alive.
TEST_F(Table, TenThousandRowsScrollWithOnlyTheVisibleCellsAlive) {
    rows.count = 10000;
    rows.height = [](IndexPath ip) { return std::optional<double>(ip.row % 3 ? 44 : 60); };
    table->reloadData();
    driver.settle();
    for (double y = 0; y < table->maximumOffset().y; y += 731) {
        table->setContentOffset({0, y});
        driver.settle();
        ASSERT_LE(table->visibleCells().size(), 11u);
        ASSERT_LE(table->subviews().size(), 12u) << "cells that left are not kept in the tree";
    }
    // And by the finger: flicks all the way down.
    for (int i = 0; i < 20; ++i) {
        // Each flick drags 300 points in 6 steps over 0.06 seconds. The half second after it lets
        // the scroll coast before the next flick.
        driver.drag({160, 400}, {160, 100}, 6, 0.06);
        driver.advance(0.5);
    }
    EXPECT_GT(table->contentOffset().y, 20 * 300);
    EXPECT_LE(made, 12);
    // Bottom on the last row must land exactly on the maximum offset, not past it.
    table->scrollToRow({0, 9999}, TableView::ScrollPosition::Bottom, false);
    driver.settle();
    EXPECT_EQ(table->contentOffset().y, table->maximumOffset().y);
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), (IndexPath{0, 9999}));
    EXPECT_EQ(textOf({0, 9999}), "row 0.9999");
    EXPECT_LE(made, 12);
}

// Three sections of five rows, with 28-point headers. Header 1 starts at 28 + 5 * 44 = 248 and row
// {1, 0} at 2 * 28 + 220 = 276; the content is 3 * 248 = 744 high.
TEST_F(Table, SectionsHaveTitledHeadersThatStickInThePlainStyle) {
    rows.sections = 3;
    rows.count = 5;
    table->reloadData();
    driver.settle();
    EXPECT_EQ(table->rectForHeader(1), Rect(0, 28 + 5 * 44, 320, 28));
    EXPECT_EQ(table->rectForRow({1, 0}), Rect(0, 2 * 28 + 5 * 44, 320, 44));
    EXPECT_EQ(table->contentSize().height, 3 * (28 + 5 * 44));
    ASSERT_NE(driver.findText("    Section 0"), nullptr);
    // Scrolled into section 0, its header stays at the top of the table.
    table->setContentOffset({0, 100});
    driver.settle();
    EXPECT_EQ(driver.findText("    Section 0")->frameInWindow().origin.y, 40);
    // Near the end of section 0, section 1's header pushes it up.
    table->setContentOffset({0, 248 - 10});
    driver.settle();
    EXPECT_EQ(driver.findText("    Section 0")->frameInWindow().origin.y, 40 - 18);
    // Content y 277 is one point into row {1, 0}, which spans 276 to 320.
    EXPECT_EQ(*table->indexPathForRow({10, 248 + 28 + 1}), (IndexPath{1, 0}));
}

TEST_F(Table, TappingARowSelectsItButAButtonInTheRowOrADragDoesNot) {
    int buttonTaps = 0;
    // The check on fewer than two content subviews adds one button per cell, since a reused cell
    // comes back with its button.
    rows.decorate = [&](TableViewCell& cell, IndexPath ip) {
        if (cell.contentView().subviews().size() < 2) {
            auto button = std::make_shared<Button>(Rect(250, 7, 60, 30));
            button->setTitle("Buy");
            button->addAction([&](Control&) { ++buttonTaps; }, TouchUpInside);
            cell.contentView().addSubview(button);
        }
    };
    table->reloadData();
    driver.settle();
    ASSERT_TRUE(driver.tapText("row 0.2"));
    EXPECT_EQ(rows.selected, (std::vector<IndexPath>{{0, 2}}));
    EXPECT_TRUE(table->cellForRow({0, 2})->isSelected());
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
    driver.tapText("row 0.4");
    EXPECT_FALSE(table->cellForRow({0, 2})->isSelected()) << "single selection";
    // The point (280, 282) is the middle of row 5 and falls inside its button, which spans x 250
    // to 310 and y 7 to 37 of the cell.
    driver.tap(Point{280, 40 + 44 * 5 + 22});
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(rows.selected.size(), 2u) << "the button took the tap";
    // A drag scrolls the table, so it must not count as a row tap.
    driver.drag({100, 300}, {100, 200});
    EXPECT_EQ(rows.selected.size(), 2u);
    driver.drag({280, 40 + 44 * 6 + 22}, {280, 100});
    EXPECT_EQ(buttonTaps, 1) << "a drag that starts on a button scrolls instead";
}

TEST_F(Table, ScrollToRowPlacesTheRowAndDelegateHeightsAreUsed) {
    // Row 1 is 100 high and every other row 50, so row 2 starts at 50 + 100 = 150. The test
    // expects rectForRow to answer right after reloadData, without a settle.
    rows.height = [](IndexPath ip) { return std::optional<double>(ip.row == 1 ? 100 : 50); };
    table->reloadData();
    EXPECT_EQ(table->rectForRow({0, 2}), Rect(0, 150, 320, 50));
    table->scrollToRow({0, 40}, TableView::ScrollPosition::Middle, false);
    // Row 40 starts at 50 + 40 * 50 = 2050. Middle puts its centre, 2075, at half the table's
    // height, 220, so the offset is 1855.
    EXPECT_EQ(table->contentOffset().y, 50 + 40 * 50 + 25 - 220);
    table->scrollToRow({0, 40}, TableView::ScrollPosition::Bottom, true);
    driver.advance(0.5);
    // Bottom puts the row's bottom edge, 50 + 41 * 50 = 2100, at the table's bottom, so the offset
    // is 1660. The half second lets the animated scroll finish.
    EXPECT_EQ(table->contentOffset().y, 50 + 41 * 50 - 440);
    table->scrollToRow({0, 0}, TableView::ScrollPosition::None, false);
    EXPECT_EQ(table->contentOffset().y, 0);
}

// A cell whose content view is sized by its constraints: a wrapping label 10 points in from every
// edge of the content view, and a 30-point square on the left under a fixed-height rule.
class NoteCell : public TableViewCell {
public:
    // The label is inset 10 from every edge of the content view, so an automatic row is the
    // label's height plus 20.
    explicit NoteCell(const std::string& identifier) : TableViewCell(identifier) {
        note = std::make_shared<Label>();
        note->setNumberOfLines(0);
        contentView().addSubview(note);
        note->makeConstraints([&](ConstraintMaker& make) {
            make.edges().equalTo(contentView()).insets({10, 10, 10, 10});
        });
    }
    std::shared_ptr<Label> note;
};

// A note whose right edge (or every edge) hangs from the cell itself rather than its content view.
class EdgeNoteCell : public TableViewCell {
public:
    // With allEdges false, only the right edge hangs from the cell and the rest from the content
    // view. With allEdges true, every edge hangs from the cell.
    EdgeNoteCell(const std::string& identifier, bool allEdges) : TableViewCell(identifier) {
        note = std::make_shared<Label>();
        note->setNumberOfLines(0);
        contentView().addSubview(note);
        // The cast gives both arms of the conditional the same type, View&.
        View& vertical = allEdges ? static_cast<View&>(*this) : contentView();
        note->makeConstraints([&](ConstraintMaker& make) {
            make.top().equalTo(vertical).offset(10);
            make.bottom().equalTo(vertical).offset(-10);
            make.left().equalTo(allEdges ? static_cast<View&>(*this) : contentView()).offset(10);
            make.right().equalTo(*this).offset(-10);
        });
    }
    std::shared_ptr<Label> note;
};

// Three 40-character words cannot share one 300-point line, so the note must wrap. The height
// measured for the plain NoteCell is the mark both edge variants must match.
TEST_F(Table, AutomaticRowsMeasureConstraintsToTheCellsOwnEdgesLikeThoseToItsContentView) {
    const std::string longNote = std::string(40, 'x') + " " + std::string(40, 'y') + " " + std::string(40, 'z');
    table->registerClass<NoteCell>("content");
    table->registerCell("right", [] { return std::make_shared<EdgeNoteCell>("right", false); });
    table->registerCell("all", [] { return std::make_shared<EdgeNoteCell>("all", true); });
    struct Notes : TableViewDataSource {
        std::string text;
        const char* identifier = "content";
        int numberOfRows(TableView&, int) override { return 1; }
        TableViewCellPtr cellForRow(TableView& table, IndexPath ip) override {
            auto cell = table.dequeueReusableCell(identifier, ip);
            Label& note = identifier == std::string("content") ? *std::static_pointer_cast<NoteCell>(cell)->note
                                                               : *std::static_pointer_cast<EdgeNoteCell>(cell)->note;
            note.setText(text);
            return cell;
        }
    } source;
    source.text = longNote;
    table->setDataSource(&source);
    // Clearing the delegate keeps Rows' height callback from overriding the automatic height.
    table->setDelegate(nullptr);
    table->setRowHeight(TableView::kAutomaticDimension);
    table->reloadData();
    driver.settle();
    const double expected = table->rectForRow({0, 0}).size.height;
    ASSERT_GT(expected, 2 * text::lineHeight(text::Font::system(17)) + 20) << "the note wraps";
    for (const char* identifier : {"right", "all"}) {
        source.identifier = identifier;
        table->reloadData();
        driver.settle();
        EXPECT_NEAR(table->rectForRow({0, 0}).size.height, expected, 0.5) << identifier;
        auto cell = std::static_pointer_cast<EdgeNoteCell>(table->cellForRow({0, 0}));
        ASSERT_TRUE(cell) << identifier;
        // 320 minus 10 on each side gives 300, the width the edge constraints must produce whether
        // they hang from the cell or its content view.
        EXPECT_NEAR(cell->note->frame().size.width, 300, 0.5) << identifier;
        EXPECT_NEAR(cell->note->frame().maxY(), expected - 10, 0.5) << identifier;
    }
}

// The three notes cover one line, several lines and no text. With the 10-point insets these give
// line + 20, more than two lines + 20, and exactly 20.
TEST_F(Table, AutomaticRowsAreAsHighAsTheirCellsConstraintsAtTheTablesWidth) {
    const std::vector<std::string> notes = {
        "short", std::string(40, 'x') + " " + std::string(40, 'y') + " " + std::string(40, 'z'), ""};
    table->registerClass<NoteCell>("note");
    struct Notes : TableViewDataSource {
        const std::vector<std::string>* texts = nullptr;
        int numberOfRows(TableView&, int) override { return static_cast<int>(texts->size()); }
        TableViewCellPtr cellForRow(TableView& table, IndexPath ip) override {
            auto cell = std::static_pointer_cast<NoteCell>(table.dequeueReusableCell("note", ip));
            cell->note->setText((*texts)[static_cast<std::size_t>(ip.row)]);
            return cell;
        }
    } source;
    source.texts = &notes;
    table->setDataSource(&source);
    table->setDelegate(nullptr);
    table->setRowHeight(TableView::kAutomaticDimension);
    table->reloadData();
    driver.settle();
    const double line = text::lineHeight(text::Font::system(17));
    EXPECT_NEAR(table->rectForRow({0, 0}).size.height, line + 20, 0.5);
    const double tall = table->rectForRow({0, 1}).size.height;
    EXPECT_GT(tall, 2 * line + 20) << "the long note wraps";
    EXPECT_NEAR(table->rectForRow({0, 2}).size.height, 20, 0.5) << "an empty label is 0 high";
    // The cell on screen is laid out at its row's height, the label inside it as measured.
    auto cell = std::static_pointer_cast<NoteCell>(table->cellForRow({0, 1}));
    ASSERT_TRUE(cell);
    EXPECT_NEAR(cell->note->frame().maxY(), tall - 10, 0.5);
    // All three rows fit in the 440-point table, so each one has a cell.
    EXPECT_EQ(table->visibleCells().size(), 3u);
    // Wider: fewer lines.
    table->setFrame(Rect(0, 40, 640, 440));
    driver.settle();
    EXPECT_LT(table->rectForRow({0, 1}).size.height, tall);
    EXPECT_NEAR(table->rectForRow({0, 0}).size.height, line + 20, 0.5);
    // A delegate can ask for the automatic height of some rows only.
    rows.height = [](IndexPath ip) -> std::optional<double> {
        return ip.row == 0 ? std::optional<double>(TableView::kAutomaticDimension)
                           : std::optional<double>(50);
    };
    table->setDelegate(&rows);
    driver.settle();
    EXPECT_NEAR(table->rectForRow({0, 0}).size.height, line + 20, 0.5);
    EXPECT_EQ(table->rectForRow({0, 1}).size.height, 50);
}
