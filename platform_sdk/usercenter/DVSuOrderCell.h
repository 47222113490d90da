#pragma once

#include <memory>

#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TableViewCell.h"
#include "platform_sdk/usercenter/DVSuOrderModel.h"

// A game of the booking lists: icon, name, a line of welfare, size and players, up to three
// welfare tags (the labels with view tags 10 to 12) and, when the box app offers one, a discount
// badge in the top-right corner with its top-right and bottom-left corners curved.
class DVSuOrderCell : public oskit::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "DVSuOrderCell";
    static constexpr int kFirstTagViewTag = 10;
    static constexpr int kTagCount = 3;
    static constexpr double kBadgeRadius = 7;

    explicit DVSuOrderCell(std::string reuseIdentifier = kIdentifier);

    void setModel(const DVSuOrderModel& model);
    const DVSuOrderModel& model() const { return m_model; }

    oskit::ui::ImageView& iconView() const { return *m_iconView; }
    oskit::ui::Label& nameL() const { return *m_nameL; }
    oskit::ui::Label& showL() const { return *m_showL; }
    // The discount badge.
    oskit::ui::Label& tagL() const { return *m_tagL; }
    // Welfare tag label `index` (0-2).
    oskit::ui::Label& tagLabel(int index);

protected:
    void layoutSubviews() override;

private:
    void layoutBadge();

    DVSuOrderModel m_model;
    std::shared_ptr<oskit::ui::ImageView> m_iconView;
    std::shared_ptr<oskit::ui::Label> m_nameL;
    std::shared_ptr<oskit::ui::Label> m_showL;
    std::shared_ptr<oskit::ui::Label> m_tagL;
};
