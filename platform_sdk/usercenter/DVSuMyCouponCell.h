#pragma once

#include <memory>
#include <string>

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

    oskit::ui::Label& moneyL() const { return *m_moneyL; }
    oskit::ui::Label& manL() const { return *m_manL; }
    oskit::ui::Label& showL() const { return *m_showL; }
    oskit::ui::Label& nameL() const { return *m_nameL; }
    oskit::ui::Label& timeL() const { return *m_timeL; }

protected:
    void layoutSubviews() override;

private:
    bool m_usable = false;
    std::shared_ptr<oskit::ui::View> m_bgPic;
    std::shared_ptr<oskit::ui::View> m_stub;
    std::shared_ptr<oskit::ui::Label> m_moneyL;
    std::shared_ptr<oskit::ui::Label> m_manL;
    std::shared_ptr<oskit::ui::Label> m_showL;
    std::shared_ptr<oskit::ui::Label> m_nameL;
    std::shared_ptr<oskit::ui::Label> m_timeL;
};
