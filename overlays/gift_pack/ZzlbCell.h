#pragma once

#include <memory>
#include <string>

#include "oskit/ui/CollectionView.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "overlays/gift_pack/GroupModel.h"

// A goods card of the sponsorship pack: the name above the icon, the count on it, and the name
// and count joined by "x" below ("Goldx5").
class ZzlbCell : public oskit::ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ZZLBCELL";

    explicit ZzlbCell(std::string reuseIdentifier = kReuseIdentifier);

    const GroupModel& zzlbmodel() const { return m_model; }
    void setZzlbmodel(const GroupModel& model);
    // The card's width on a screen `screenWidth` wide.
    static double cardWidth(double screenWidth) { return (screenWidth - 65) / 2; }

    oskit::ui::View& bg_View() const { return *m_bg; }
    oskit::ui::Label& Title_label() const { return *m_title; }
    oskit::ui::View& img_bg_View() const { return *m_plate; }
    oskit::ui::ImageView& icon() const { return *m_icon; }
    oskit::ui::Label& good_num() const { return *m_count; }
    oskit::ui::Label& Godsname_label() const { return *m_nameAndCount; }

private:
    GroupModel m_model;
    std::shared_ptr<oskit::ui::View> m_bg;
    std::shared_ptr<oskit::ui::Label> m_title;
    std::shared_ptr<oskit::ui::View> m_plate;
    std::shared_ptr<oskit::ui::ImageView> m_icon;
    std::shared_ptr<oskit::ui::Label> m_count;
    std::shared_ptr<oskit::ui::Label> m_nameAndCount;
};
