#pragma once

#include <functional>
#include <memory>

#include "oskit/ui/Button.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TableViewCell.h"
#include "platform_sdk/core/DVCouponsModel.h"

// A coupon of the coupon list: its value and threshold on the left, name, validity and kind on
// the right, and a use button that only a usable coupon enables.
class DVCouponsCell : public oskit::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "DVCouponsCell";
    static constexpr double kHeight = 100;

    explicit DVCouponsCell(std::string reuseIdentifier = kIdentifier);

    const DVCouponsModel& model() const { return m_model; }
    void setModel(const DVCouponsModel& model);
    void setCouponsBlock(std::function<void(const DVCouponsModel&)> block) {
        m_couponsBlock = std::move(block);
    }
    // The use button: calls the block with the coupon when set.
    void btnClick(oskit::ui::Control&);

    oskit::ui::Label& nameL() const { return *m_nameL; }
    oskit::ui::Label& couponsL() const { return *m_couponsL; }
    oskit::ui::Label& moneyL() const { return *m_moneyL; }
    oskit::ui::Label& timeL() const { return *m_timeL; }
    oskit::ui::Button& btn() const { return *m_btn; }
    oskit::ui::Label& showL() const { return *m_showL; }

protected:
    void layoutSubviews() override;

private:
    DVCouponsModel m_model;
    std::function<void(const DVCouponsModel&)> m_couponsBlock;
    std::shared_ptr<oskit::ui::View> m_bgView;
    std::shared_ptr<oskit::ui::Label> m_nameL;
    std::shared_ptr<oskit::ui::Label> m_couponsL;
    std::shared_ptr<oskit::ui::Label> m_moneyL;
    std::shared_ptr<oskit::ui::Label> m_timeL;
    std::shared_ptr<oskit::ui::Button> m_btn;
    std::shared_ptr<oskit::ui::Label> m_showL;
};
