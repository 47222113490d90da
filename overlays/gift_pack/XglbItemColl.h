#pragma once

#include <memory>
#include <string>

#include "oskit/ui/CollectionView.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "overlays/gift_pack/XglbItemModel.h"

// One goods item of a purchase-limited pack's strip: the icon on its plate with the count over
// the plate's lower edge, the name below.
class XglbItemColl : public oskit::ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "CollectionCellID";

    explicit XglbItemColl(std::string reuseIdentifier = kReuseIdentifier);

    // Shows the record; the record is not kept.
    void setXglbitemmodel(const XglbItemModel& model);

    oskit::ui::View& item_img_bg() const { return *m_plate; }
    oskit::ui::ImageView& icon() const { return *m_icon; }
    oskit::ui::Label& good_num() const { return *m_count; }
    oskit::ui::Label& goodnamelabel() const { return *m_name; }

private:
    std::shared_ptr<oskit::ui::Label> m_name;
    std::shared_ptr<oskit::ui::View> m_plate;
    std::shared_ptr<oskit::ui::ImageView> m_icon;
    std::shared_ptr<oskit::ui::Label> m_count;
};
