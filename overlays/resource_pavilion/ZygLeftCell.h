#pragma once

#include <memory>
#include <string>

#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TableViewCell.h"
#include "overlays/resource_pavilion/ZygLeftModel.h"

// One row of the portrait activity list: the activity's icon, title and price on a button-like
// plate whose picture alone shows the selection.
class ZygLeftCell : public oskit::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "zygleftcell";

    explicit ZygLeftCell(std::string reuseIdentifier = kIdentifier);

    void setMdate(const ZygLeftModel& model);
    const ZygLeftModel& Mdate() const { return m_model; }
    void setSelected(bool selected, bool animated = false) override;

    // The row the controller last marked as chosen; the cell itself does not use it.
    int zygpson() const { return m_zygpson; }
    void setZygpson(int row) { m_zygpson = row; }

    oskit::ui::View& root_view() const { return *m_rootView; }
    oskit::ui::ImageView& icon_img() const { return *m_iconImg; }
    oskit::ui::Label& title_label() const { return *m_titleLabel; }
    oskit::ui::Label& price_label() const { return *m_priceLabel; }

    // A price as the row shows it: at most two decimals, from the number or its decimal text.
    static std::string priceText(const oskit::Value& price);

private:
    ZygLeftModel m_model;
    int m_zygpson = 0;
    std::shared_ptr<oskit::ui::View> m_rootView;
    std::shared_ptr<oskit::ui::ImageView> m_iconImg;
    std::shared_ptr<oskit::ui::Label> m_titleLabel;
    std::shared_ptr<oskit::ui::Label> m_priceLabel;
};
