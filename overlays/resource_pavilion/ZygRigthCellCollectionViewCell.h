#pragma once

#include <memory>
#include <string>

#include "oskit/ui/CollectionView.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "overlays/gift_pack/GroupModel.h"

// One goods item of the portrait activity detail's grid: the goods icon on its frame, its count over
// the icon's lower right corner, and its name below.
class ZygRigthCellCollectionViewCell : public oskit::ui::CollectionViewCell {
public:
    static constexpr const char* kIdentifier = "zyg_rigth_cell";

    explicit ZygRigthCellCollectionViewCell(std::string reuseIdentifier = kIdentifier);

    void setZygRightMode(const GroupModel& model);
    const GroupModel& zygRightMode() const { return m_model; }

    oskit::ui::View& root_view() const { return *m_rootView; }
    oskit::ui::View& img_bg_view() const { return *m_imgBgView; }
    oskit::ui::ImageView& img_view() const { return *m_imgView; }
    oskit::ui::Label& title_label() const { return *m_titleLabel; }
    oskit::ui::Label& goods_num_label() const { return *m_goodsNumLabel; }

private:
    GroupModel m_model;
    std::shared_ptr<oskit::ui::View> m_rootView;
    std::shared_ptr<oskit::ui::View> m_imgBgView;
    std::shared_ptr<oskit::ui::ImageView> m_imgView;
    std::shared_ptr<oskit::ui::Label> m_titleLabel;
    std::shared_ptr<oskit::ui::Label> m_goodsNumLabel;
};
