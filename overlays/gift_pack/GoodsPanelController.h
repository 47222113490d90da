#pragma once

#include <memory>
#include <string>

#include "oskit/ui/CollectionView.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/ViewController.h"

// What the reward pop-ups and the item pickers share: a panel with a title and a close mark and
// a grid of goods tiles over it. A tap on the panel off the grid closes it (the title and the
// close mark take no touches, so a tap on them reaches the panel). The form places the views.
class GoodsPanelController : public oskit::ui::ViewController, public oskit::ui::CollectionViewDataSource {
public:
    static constexpr const char* kCellIdentifier = "test";

    oskit::ui::View& root_view() const { return *m_rootView; }
    oskit::ui::ImageView& root_back_img() const { return *m_rootBackImg; }
    oskit::ui::Label& root_title() const { return *m_rootTitle; }
    oskit::ui::CollectionView& collectionView() const { return *m_collectionView; }

    // The panel's tap: dismisses.
    virtual void chose_item_Image();

protected:
    void viewDidLoad() override;
    virtual void addView() = 0;

    // Builds the four views in their stacking order (panel, close mark, title, grid), the grid
    // with `layout` and its tile class registered; the form then places them.
    void buildViews(const std::string& title, const oskit::ui::FlowLayout& layout, oskit::ui::Rect gridFrame,
                    oskit::ui::ReusePool<oskit::ui::CollectionViewCell>::Factory tileFactory);
    // The portrait grid: three tiles a row on a screen `screenWidth` wide, 3 points apart and inset.
    static oskit::ui::FlowLayout portraitGridLayout(double screenWidth);
    // The landscape grid's layout (95-point tiles) and the constraints that place the built views
    // against the main screen's size.
    static oskit::ui::FlowLayout landscapeGridLayout();
    void placeLandscape();

private:
    std::shared_ptr<oskit::ui::View> m_rootView;
    std::shared_ptr<oskit::ui::ImageView> m_rootBackImg;
    std::shared_ptr<oskit::ui::Label> m_rootTitle;
    std::shared_ptr<oskit::ui::CollectionView> m_collectionView;
};
