#pragma once

#include <memory>
#include <string>

#include "oskit/ui/CollectionView.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "overlays/gift_pack/GroupModel.h"

// One item of the landscape activity collection: icon, title and price in yuan on a button-like
// plate whose picture alone shows the selection; placed by constraints.
class ZyglandesLeftCell : public oskit::ui::CollectionViewCell {
public:
    static constexpr const char* kIdentifier = "ZYGLEFTBCELL";

    explicit ZyglandesLeftCell(std::string reuseIdentifier = kIdentifier);

    void setZyglbmodel(const GroupModel& model);
    const GroupModel& zyglbmodel() const { return m_model; }
    void setSelected(bool selected) override;

    oskit::ui::View& bg_View() const { return *m_bgView; }
    oskit::ui::ImageView& icon() const { return *m_icon; }
    oskit::ui::Label& Title_label() const { return *m_titleLabel; }
    oskit::ui::Label& good_pric() const { return *m_goodPric; }

private:
    GroupModel m_model;
    std::shared_ptr<oskit::ui::View> m_bgView;
    std::shared_ptr<oskit::ui::ImageView> m_icon;
    std::shared_ptr<oskit::ui::Label> m_titleLabel;
    std::shared_ptr<oskit::ui::Label> m_goodPric;
};
