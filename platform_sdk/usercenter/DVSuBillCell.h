#pragma once

#include <memory>
#include <string>

#include "oskit/foundation/Value.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TableViewCell.h"

// One money record: what it was and when on the left, the signed amount on the right.
class DVSuBillCell : public oskit::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "DVSuBillCell";

    explicit DVSuBillCell(std::string reuseIdentifier = kIdentifier);

    const oskit::Value& dic() const { return m_dic; }
    void setDic(const oskit::Value& dic);
    bool isGet() const { return m_isGet; }
    // Income ("+") or spending ("-"): the amount of the record set before is shown with its sign.
    void setIsGet(bool isGet);

    oskit::ui::Label& timeL() const { return *m_timeL; }
    oskit::ui::Label& numL() const { return *m_numL; }
    oskit::ui::Label& extL() const { return *m_extL; }

protected:
    void layoutSubviews() override;

private:
    oskit::Value m_dic;
    bool m_isGet = false;
    std::shared_ptr<oskit::ui::Label> m_timeL;
    std::shared_ptr<oskit::ui::Label> m_numL;
    std::shared_ptr<oskit::ui::Label> m_extL;
    std::shared_ptr<oskit::ui::View> m_line;
};
