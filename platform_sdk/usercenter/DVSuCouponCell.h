#pragma once

#include <memory>

#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TableViewCell.h"
#include "platform_sdk/usercenter/DVSuCouponModel.h"

// A claimable coupon of the coupon centre, on a ticket picture: the game and the validity on the
// left, the amount off and the least payment on the stub at its right end.
class DVSuCouponCell : public oskit::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "DVSuCouponCell";

    explicit DVSuCouponCell(std::string reuseIdentifier = kIdentifier);

    const DVSuCouponModel& model() const { return m_model; }
    void setModel(const DVSuCouponModel& model);

    oskit::ui::ImageView& bgPic() const { return *m_bgPic; }
    oskit::ui::Label& moneyL() const { return *m_moneyL; }
    oskit::ui::Label& manL() const { return *m_manL; }
    oskit::ui::Label& showL() const { return *m_showL; }
    oskit::ui::Label& timeL() const { return *m_timeL; }

protected:
    void layoutSubviews() override;

private:
    DVSuCouponModel m_model;
    std::shared_ptr<oskit::ui::ImageView> m_bgPic;
    std::shared_ptr<oskit::ui::Label> m_moneyL;
    std::shared_ptr<oskit::ui::Label> m_manL;
    std::shared_ptr<oskit::ui::Label> m_showL;
    std::shared_ptr<oskit::ui::Label> m_timeL;
};
