#pragma once

#include <array>
#include <memory>

#include "oskit/ui/Button.h"
#include "oskit/ui/CollectionView.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TableView.h"

// The landscape shop's frame: a panel with its background, three tab buttons, the close mark, the
// three tab containers (title bar, accent bar, title, underline, intro and list each) and the
// treasure chest, all placed by constraints made once from the screen's size. Screens wider than
// 667 points move the panel in further. The shop wires the controls and fills the lists.
class DiscountGiftLayoutViews {
public:
    enum Tab { kTimeLimited = 0, kSponsorship = 1, kPurchaseLimited = 2 };
    struct TabViews {
        std::shared_ptr<oskit::ui::View> container;
        std::shared_ptr<oskit::ui::View> titleBar;
        std::shared_ptr<oskit::ui::View> accentBar;
        std::shared_ptr<oskit::ui::Label> title;
        std::shared_ptr<oskit::ui::Label> underline;
        std::shared_ptr<oskit::ui::Label> intro;
    };
    // The horizontal offsets that switch on the screen's width.
    struct Offsets {
        double panelLeft, panelRight, backgroundRight;
    };
    static Offsets offsetsFor(double screenWidth);
    static bool isWide(double screenWidth) { return screenWidth > 667; }

    // Builds the views on `host` (the shop's view) for a screen `screen` points large.
    void build(oskit::ui::View& host, oskit::ui::Size screen);

    oskit::ui::View& rootView() const { return *m_rootView; }
    oskit::ui::View& rootViewImg() const { return *m_rootViewImg; }
    oskit::ui::Button& tabButton(Tab tab) const { return *m_tabButtons[tab]; }
    oskit::ui::ImageView& rootColse() const { return *m_close; }
    oskit::ui::Label& TitleExperience() const { return *m_experience; }
    oskit::ui::ImageView& rootGiftImge() const { return *m_chest; }
    const TabViews& tab(Tab tab) const { return m_tabs[tab]; }
    oskit::ui::TableView& xslbTableView() const { return *m_xslbTable; }
    oskit::ui::CollectionView& ZzzlbCollectionView() const { return *m_zzlbGrid; }
    oskit::ui::TableView& XglbTableView() const { return *m_xglbTable; }
    oskit::ui::Button& ZzlbLqBtn() const { return *m_zzlbButton; }

    // Shows `tab`'s container and marks its button as checked, the others unchecked.
    void select(Tab tab);

private:
    void buildTab(Tab tab, oskit::ui::Size screen);

    std::shared_ptr<oskit::ui::View> m_rootView;
    std::shared_ptr<oskit::ui::View> m_rootViewImg;
    std::array<std::shared_ptr<oskit::ui::Button>, 3> m_tabButtons;
    std::shared_ptr<oskit::ui::ImageView> m_close;
    std::shared_ptr<oskit::ui::Label> m_experience;
    std::shared_ptr<oskit::ui::ImageView> m_chest;
    std::array<TabViews, 3> m_tabs;
    std::shared_ptr<oskit::ui::TableView> m_xslbTable;
    std::shared_ptr<oskit::ui::CollectionView> m_zzlbGrid;
    std::shared_ptr<oskit::ui::TableView> m_xglbTable;
    std::shared_ptr<oskit::ui::Button> m_zzlbButton;
};
