#pragma once

#include <memory>
#include <string>

#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TableViewCell.h"
#include "platform_sdk/usercenter/DVSuCouponModel.h"

// One of the account's own coupons: the amount and the least payment on the left, the rule, the
// game and the expiry on the right; coloured while usable, grey otherwise.
class DVSuMyCouponCell : public oskit::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "DVSuMyCouponCell";

    explicit DVSuMyCouponCell(std::string reuseIdentifier = kIdentifier);

    void setModel(const DVSuCouponModel& model);
    // The page's status filter: "1" (usable) shows the coloured ticket.
    void setStatus(const std::string& status);
    bool showsUsable() const { return m_usable; }
    // The stretchable ticket pictures: image1 while usable, image0 otherwise.
    const oskit::ui::ImagePtr& image0() const { return m_image0; }
    const oskit::ui::ImagePtr& image1() const { return m_image1; }
    const oskit::ui::ImageView& bgPic() const { return *m_bgPic; }

    oskit::ui::Label& moneyL() const { return *m_moneyL; }
    oskit::ui::Label& manL() const { return *m_manL; }
    oskit::ui::Label& showL() const { return *m_showL; }
    oskit::ui::Label& nameL() const { return *m_nameL; }
    oskit::ui::Label& timeL() const { return *m_timeL; }

protected:
    void layoutSubviews() override;

private:
    bool m_usable = false;
    oskit::ui::ImagePtr m_image0;
    oskit::ui::ImagePtr m_image1;
    std::shared_ptr<oskit::ui::ImageView> m_bgPic;
    std::shared_ptr<oskit::ui::Label> m_moneyL;
    std::shared_ptr<oskit::ui::Label> m_manL;
    std::shared_ptr<oskit::ui::Label> m_showL;
    std::shared_ptr<oskit::ui::Label> m_nameL;
    std::shared_ptr<oskit::ui::Label> m_timeL;
};
