/*
 * Lays out the items of a data source in flow-layout lines and keeps cells only for the items on
 * screen, along with a selection set and a highlighted item. computeLayout asks the data source
 * for counts and the delegate for sizes, and stores every item's frame in m_frames. ensureLayout
 * reruns it whenever the layout was marked invalid or the bounds size changed, and every query
 * goes through ensureLayout. layoutSubviews compares the items that intersect the bounds with
 * m_visible, returns cells that left to the reuse pool and asks the data source for cells of items
 * that came in. Two gesture recognisers added at construction drive highlighting and tap selection
 * without cancelling the view's touches.
 */
#include "oskit/ui/CollectionView.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "oskit/ui/Control.h"
#include "oskit/ui/Window.h"

namespace oskit::ui {

CollectionViewCell::CollectionViewCell(std::string reuseIdentifier)
    : View(Rect(0, 0, 50, 50)), m_reuseIdentifier(std::move(reuseIdentifier)) {
    // The content view starts at the cell's bounds; layoutSubviews keeps it the cell's full size
    // afterwards.
    m_contentView = std::make_shared<View>(bounds());
    addSubview(m_contentView);
}

void CollectionViewCell::setSelected(bool selected) {
    m_selected = selected;
    setNeedsDisplay();
}

void CollectionViewCell::prepareForReuse() {
    // Only the selected flag is cleared and no redisplay is requested; other state a subclass set
    // stays.
    m_selected = false;
}

void CollectionViewCell::layoutSubviews() {
    m_contentView->setFrame(Rect({0, 0}, bounds().size));
}

namespace {

// Sees the first finger go down and come up without ever recognising anything, so the taps and the
// scrolling go on as before.
class PressWatcher final : public GestureRecognizer {
public:
    PressWatcher(std::function<void(Point)> down, std::function<void()> up)
        : m_down(std::move(down)), m_up(std::move(up)) {
        // Not cancelling touches lets the tap recogniser and the scrolling see the same touches.
        setCancelsTouchesInView(false);
    }
    void touchesBegan(const TouchList& touches) override {
        // Only the first touch after a release counts; more fingers during a press are ignored
        // until it ends.
        if (!m_pressed && !touches.empty()) {
            m_pressed = true;
            noteLocation(touches);
            m_down(locationIn(view()));
        }
    }
    void touchesEnded(const TouchList&) override { release(); }
    void touchesCancelled(const TouchList&) override { release(); }
    // Releasing before the base reset means a recogniser reset in mid-press still reports the
    // finger as up.
    void reset() override {
        release();
        GestureRecognizer::reset();
    }

private:
    // Ended, cancelled and reset may all arrive for one press; the flag makes m_up fire once per
    // press.
    void release() {
        if (m_pressed) {
            m_pressed = false;
            m_up();
        }
    }
    std::function<void(Point)> m_down;
    std::function<void()> m_up;
    bool m_pressed = false;
};

}  // namespace

CollectionView::CollectionView(Rect frame, FlowLayout layout) : ScrollView(frame), m_layout(layout) {
    // The recognisers' callbacks capture this, so they reach the view's highlight, unhighlight and
    // onTap.
    addGestureRecognizer(
        std::make_shared<PressWatcher>([this](Point at) { highlight(at); }, [this] { unhighlight(); }));
    auto tap = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer& r) { onTap(r); });
    // Not cancelling touches here either lets controls inside cells still get theirs.
    tap->setCancelsTouchesInView(false);
    addGestureRecognizer(tap);
}

void CollectionView::highlight(Point location) {
    // Empty space between items leaves no highlight and the delegate hears nothing.
    m_highlighted = indexPathForItem(location);
    if (m_highlighted && m_collectionDelegate) {
        m_collectionDelegate->didHighlightItem(*this, *m_highlighted);
    }
}

void CollectionView::unhighlight() {
    // The highlight is cleared before the delegate is told, so a delegate that asks again sees
    // none.
    const std::optional<IndexPath> was = std::exchange(m_highlighted, std::nullopt);
    if (was && m_collectionDelegate) {
        m_collectionDelegate->didUnhighlightItem(*this, *was);
    }
}

void CollectionView::setDataSource(CollectionViewDataSource* dataSource) {
    m_dataSource = dataSource;
    reloadData();
}

void CollectionView::setDelegate(CollectionViewDelegate* delegate) {
    m_collectionDelegate = delegate;
    // The delegate also serves as the scroll view's delegate; the reload follows because item
    // sizes come from it.
    ScrollView::setDelegate(delegate);
    reloadData();
}

void CollectionView::setLayout(const FlowLayout& layout) {
    m_layout = layout;
    reloadData();
}

void CollectionView::registerCell(const std::string& identifier,
                                  ReusePool<CollectionViewCell>::Factory factory) {
    m_pool.registerFactory(identifier, std::move(factory));
}

// The index path is ignored. A cell without an identifier is given the requested one so that it
// later returns to the same pool queue.
CollectionViewCellPtr CollectionView::dequeueReusableCell(const std::string& identifier, IndexPath) {
    CollectionViewCellPtr cell = m_pool.takeOrMake(identifier, "CollectionView");
    if (cell && cell->m_reuseIdentifier.empty()) {
        cell->m_reuseIdentifier = identifier;
    }
    return cell;
}

void CollectionView::reloadData() {
    // Every visible cell goes back to the pool and the selection is dropped; cells return on the
    // next layout pass.
    for (auto& [ip, cell] : m_visible) {
        cell->removeFromSuperview();
        m_pool.put(cell, cell->reuseIdentifier());
    }
    m_visible.clear();
    m_selected.clear();
    m_layoutValid = false;
    setNeedsLayout();
}

// Example, vertical: width 320, insets 10 on each side give 300 of room. Items 50 wide with
// spacing 10 fit five to a line (used 290). The spare 10 over 4 gaps makes the spacing 12.5,
// placing items at x 10, 72.5, 135, 197.5 and 260, so the last ends at 310.
void CollectionView::computeLayout() {
    m_frames.clear();
    const bool vertical = m_layout.scrollDirection == FlowLayout::Direction::Vertical;
    const Size view = bounds().size;
    const EdgeInsets& inset = m_layout.sectionInset;
    // "Along" runs with the scrolling, "across" over the lines.
    const double acrossRoom =
        vertical ? view.width - inset.left - inset.right : view.height - inset.top - inset.bottom;
    double along = 0;
    const int sections = m_dataSource ? std::max(0, m_dataSource->numberOfSections(*this)) : 0;
    for (int s = 0; s < sections; ++s) {
        along += vertical ? inset.top : inset.left;
        const int count = std::max(0, m_dataSource->numberOfItems(*this, s));
        std::vector<Rect> frames(static_cast<std::size_t>(count));
        int lineStart = 0;
        while (lineStart < count) {
            // Fill one line.
            std::vector<Size> sizes;
            double used = 0;
            int i = lineStart;
            for (; i < count; ++i) {
                Size size = m_layout.itemSize;
                if (m_collectionDelegate) {
                    size = m_collectionDelegate->sizeForItem(*this, {s, i}).value_or(size);
                }
                const double across = vertical ? size.width : size.height;
                const double needed = used + (sizes.empty() ? 0 : m_layout.minimumInteritemSpacing) + across;
                // The first item of a line is always taken, even when wider than the room, so each
                // line holds at least one item and the loop moves on. The 1e-9 absorbs rounding.
                if (!sizes.empty() && needed > acrossRoom + 1e-9) {
                    break;
                }
                used = needed;
                sizes.push_back(size);
            }
            const bool lastLine = i >= count;
            // A last line with no room for one more item like its last one is as full as the lines
            // above and shares out its spare room as they do, so its items line up with theirs.
            const double lastAcross =
                sizes.empty() ? 0 : (vertical ? sizes.back().width : sizes.back().height);
            // With seven such items the second line holds two, using 110: 110 + 10 + 50 fits in
            // 300, so that line is not full and keeps spacing 10. A last line of five would spread
            // like the first.
            const bool full =
                !lastLine || used + m_layout.minimumInteritemSpacing + lastAcross > acrossRoom + 1e-9;
            const double gaps = static_cast<double>(sizes.size()) - 1;
            // A line of a single item has no gaps and keeps the minimum spacing, so it sits at the
            // leading inset.
            const double spacing =
                gaps > 0 && full ? m_layout.minimumInteritemSpacing + std::max(0.0, acrossRoom - used) / gaps
                                 : m_layout.minimumInteritemSpacing;
            double across = vertical ? inset.left : inset.top;
            double lineThickness = 0;
            for (std::size_t k = 0; k < sizes.size(); ++k) {
                const Size& size = sizes[k];
                frames[static_cast<std::size_t>(lineStart) + k] =
                    vertical ? Rect(across, along, size.width, size.height)
                             : Rect(along, across, size.width, size.height);
                across += (vertical ? size.width : size.height) + spacing;
                // The line is as thick as its largest item; every item of a line starts at the
                // same along position.
                lineThickness = std::max(lineThickness, vertical ? size.height : size.width);
            }
            // No line spacing follows a section's last line; the section's trailing inset is added
            // instead.
            along += lineThickness + (lastLine ? 0 : m_layout.minimumLineSpacing);
            lineStart = i;
        }
        along += vertical ? inset.bottom : inset.right;
        m_frames.push_back(std::move(frames));
    }
    m_layoutValid = true;
    // The size laid out for is kept so that ensureLayout can notice a bounds size change.
    m_laidOutWidth = view.width;
    m_laidOutHeight = view.height;
    setContentSize(vertical ? Size{view.width, along} : Size{along, view.height});
}

void CollectionView::ensureLayout() {
    const Size view = bounds().size;
    // Sizes are compared exactly, so any change at all triggers a new layout.
    if (!m_layoutValid || view.width != m_laidOutWidth || view.height != m_laidOutHeight) {
        computeLayout();
    }
}

int CollectionView::numberOfItems(int section) {
    ensureLayout();
    // A section out of range counts as empty.
    return section >= 0 && section < static_cast<int>(m_frames.size())
               ? static_cast<int>(m_frames[section].size())
               : 0;
}

Rect CollectionView::frameForItem(IndexPath ip) {
    ensureLayout();
    if (ip.section < 0 || ip.section >= static_cast<int>(m_frames.size()) || ip.row < 0 ||
        ip.row >= static_cast<int>(m_frames[ip.section].size())) {
        return {};
    }
    return m_frames[ip.section][ip.row];
}

std::optional<IndexPath> CollectionView::indexPathForItem(Point point) {
    ensureLayout();
    // A linear scan in section-then-item order returns the first frame containing the point;
    // points in gaps or insets give nullopt.
    for (std::size_t s = 0; s < m_frames.size(); ++s) {
        for (std::size_t i = 0; i < m_frames[s].size(); ++i) {
            if (m_frames[s][i].contains(point)) {
                return IndexPath{static_cast<int>(s), static_cast<int>(i)};
            }
        }
    }
    return std::nullopt;
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    ensureLayout();
    const Rect visible = bounds();
    // Built in ascending section-then-item order; binary_search below needs IndexPath to order the
    // same way.
    std::vector<IndexPath> wanted;
    for (std::size_t s = 0; s < m_frames.size(); ++s) {
        for (std::size_t i = 0; i < m_frames[s].size(); ++i) {
            const Rect& f = m_frames[s][i];
            // Strict comparisons: an item that only touches an edge of the bounds counts as off
            // screen.
            if (f.maxX() > visible.minX() && f.minX() < visible.maxX() && f.maxY() > visible.minY() &&
                f.minY() < visible.maxY()) {
                wanted.push_back({static_cast<int>(s), static_cast<int>(i)});
            }
        }
    }
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            it->second->removeFromSuperview();
            m_pool.put(it->second, it->second->reuseIdentifier());
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    for (const IndexPath& ip : wanted) {
        const Rect frame = m_frames[ip.section][ip.row];
        if (auto it = m_visible.find(ip); it != m_visible.end()) {
            it->second->setFrame(frame);
            continue;
        }
        if (!m_dataSource) {
            // Without a data source no new cells can be made, so adding stops here.
            break;
        }
        CollectionViewCellPtr cell = m_dataSource->cellForItem(*this, ip);
        if (!cell) {
            std::fprintf(
                stderr, "oskit::ui::CollectionView: the data source gave no cell for item %d of section %d\n",
                ip.row, ip.section);
            // The item stays without a cell and is asked for again on the next layout pass.
            continue;
        }
        cell->setFrame(frame);
        // The selection is set from m_selected because a reused cell may still carry another
        // item's state.
        cell->setSelected(m_selected.count(ip) > 0);
        insertSubview(cell, 0);
        m_visible[ip] = cell;
    }
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
    // A pending layout runs first so the answer reflects the current offset and data.
    layoutIfNeeded();
    std::vector<IndexPath> out;
    for (const auto& [ip, cell] : m_visible) {
        out.push_back(ip);
    }
    return out;
}

CollectionViewCellPtr CollectionView::cellForItem(IndexPath ip) {
    layoutIfNeeded();
    auto it = m_visible.find(ip);
    // Items off screen have no cell and give nullptr.
    return it == m_visible.end() ? nullptr : it->second;
}

void CollectionView::scrollToItem(IndexPath ip, bool animated) {
    const Rect frame = frameForItem(ip);
    // An index path out of range gives an empty frame and no scrolling.
    if (frame.size.width > 0 || frame.size.height > 0) {
        scrollRectToVisible(frame, animated);
    }
}

void CollectionView::selectItem(IndexPath ip) {
    // Iterates a copy because deselectItem erases from m_selected; at most one item stays
    // selected.
    for (const IndexPath& old : std::set<IndexPath>(m_selected)) {
        deselectItem(old);
    }
    m_selected.insert(ip);
    if (auto it = m_visible.find(ip); it != m_visible.end()) {
        it->second->setSelected(true);
    }
}

void CollectionView::deselectItem(IndexPath ip) {
    m_selected.erase(ip);
    if (auto it = m_visible.find(ip); it != m_visible.end()) {
        it->second->setSelected(false);
    }
}

void CollectionView::onTap(GestureRecognizer& recognizer) {
    // Only a finished tap selects.
    if (recognizer.state() != GestureRecognizer::State::Ended) {
        return;
    }
    const std::optional<IndexPath> ip = indexPathForItem(recognizer.locationIn(this));
    if (!ip) {
        return;
    }
    if (Window* w = window()) {
        // Walks from the view hit in the window up to this one; a Control on that path owns the
        // tap, so nothing is selected.
        for (View* v = w->hitTest(recognizer.locationIn(nullptr)); v && v != this; v = v->superview()) {
            if (dynamic_cast<Control*>(v)) {
                return;
            }
        }
    }
    selectItem(*ip);
    if (m_collectionDelegate) {
        m_collectionDelegate->didSelectItem(*this, *ip);
    }
}

}  // namespace oskit::ui
