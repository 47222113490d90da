#pragma once

#include "oskit/foundation/Value.h"
#include "oskit/ui/TableViewCell.h"

// A row of the VIP table: the level (label tag 10) and the recharge it takes (tag 11); the
// header row is drawn in the accent colours.
class DVWelfareVipCell : public oskit::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "DVWelfareVipCell";
    static constexpr int kLevelTag = 10;
    static constexpr int kRechargeTag = 11;

    explicit DVWelfareVipCell(std::string reuseIdentifier = kIdentifier);

    const oskit::Value& dic() const { return m_dic; }
    void setDic(const oskit::Value& dic);
    bool isFirst() const { return m_isFirst; }
    void setIsFirst(bool isFirst);
    oskit::ui::Label& label(int tag);

protected:
    void layoutSubviews() override;

private:
    oskit::Value m_dic;
    bool m_isFirst = false;
};
