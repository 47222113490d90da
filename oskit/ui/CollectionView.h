#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "oskit/ui/IndexPath.h"
#include "oskit/ui/ReusePool.h"
#include "oskit/ui/ScrollView.h"

namespace oskit::ui {

class CollectionView;

// An item of a collection (UICollectionViewCell): a content view for its subviews and a selected
// state.
class CollectionViewCell : public View {
public:
    explicit CollectionViewCell(std::string reuseIdentifier = {});
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    View& contentView() const { return *m_contentView; }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    virtual void prepareForReuse();

protected:
    void layoutSubviews() override;

private:
    friend class CollectionView;
    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    bool m_selected = false;
};

using CollectionViewCellPtr = std::shared_ptr<CollectionViewCell>;

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSections(CollectionView&) { return 1; }
    virtual int numberOfItems(CollectionView&, int section) = 0;
    virtual CollectionViewCellPtr cellForItem(CollectionView&, IndexPath indexPath) = 0;
};

// Item sizes and selection (the flow layout's delegate and UICollectionViewDelegate).
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<Size> sizeForItem(CollectionView&, IndexPath) { return std::nullopt; }
    virtual void didSelectItem(CollectionView&, IndexPath) {}
    // A finger went down on an item / came up or left (before the selection of a tap).
    virtual void didHighlightItem(CollectionView&, IndexPath) {}
    virtual void didUnhighlightItem(CollectionView&, IndexPath) {}
};

// How a flow layout places items (UICollectionViewFlowLayout): in lines across the scrolling
// direction, at least the inter-item spacing apart; a full line shares its spare room between its
// gaps, the last line of a section keeps the minimum spacing.
struct FlowLayout {
    enum class Direction { Vertical, Horizontal };
    Direction scrollDirection = Direction::Vertical;
    Size itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    EdgeInsets sectionInset;
};

// Items in sections laid out by a flow layout in a scroll view (UICollectionView); cells of the
// items on screen only, reused by identifier first-in first-out, as in TableView.
class CollectionView : public ScrollView {
public:
    explicit CollectionView(Rect frame = {}, FlowLayout layout = {});

    void setDataSource(CollectionViewDataSource* dataSource);
    void setDelegate(CollectionViewDelegate* delegate);
    const FlowLayout& layout() const { return m_layout; }
    void setLayout(const FlowLayout& layout);

    void registerCell(const std::string& identifier, ReusePool<CollectionViewCell>::Factory factory);
    template <class Cell>
    void registerClass(const std::string& identifier) {
        registerCell(identifier, [identifier] { return std::make_shared<Cell>(identifier); });
    }
    CollectionViewCellPtr dequeueReusableCell(const std::string& identifier, IndexPath indexPath);
    std::size_t reusePoolSize(const std::string& identifier) const { return m_pool.size(identifier); }

    void reloadData();
    int numberOfItems(int section);
    Rect frameForItem(IndexPath indexPath);
    std::optional<IndexPath> indexPathForItem(Point point);
    std::vector<IndexPath> indexPathsForVisibleItems();
    CollectionViewCellPtr cellForItem(IndexPath indexPath);
    void scrollToItem(IndexPath indexPath, bool animated);
    void selectItem(IndexPath indexPath);
    void deselectItem(IndexPath indexPath);
    const std::set<IndexPath>& selectedItems() const { return m_selected; }

protected:
    void layoutSubviews() override;
    void contentOffsetDidChange() override { setNeedsLayout(); }

private:
    void computeLayout();
    void ensureLayout();
    void onTap(GestureRecognizer& recognizer);
    void highlight(Point location);
    void unhighlight();

    FlowLayout m_layout;
    CollectionViewDataSource* m_dataSource = nullptr;
    CollectionViewDelegate* m_collectionDelegate = nullptr;
    ReusePool<CollectionViewCell> m_pool;
    std::vector<std::vector<Rect>> m_frames;  // by section, then item
    std::map<IndexPath, CollectionViewCellPtr> m_visible;
    std::set<IndexPath> m_selected;
    std::optional<IndexPath> m_highlighted;
    bool m_layoutValid = false;
    double m_laidOutWidth = -1;
    double m_laidOutHeight = -1;
};

}  // namespace oskit::ui
