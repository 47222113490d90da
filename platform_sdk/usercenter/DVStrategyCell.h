#pragma once

#include <memory>

#include "oskit/foundation/Value.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TableViewCell.h"

// A strategy article: a card with its picture, its title and when it was published.
class DVStrategyCell : public oskit::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "DVStrategyCell";

    explicit DVStrategyCell(std::string reuseIdentifier = kIdentifier);

    const oskit::Value& dic() const { return m_dic; }
    // Shows the row's dictionary ("post_title", "post_date", "pic1").
    void setDic(const oskit::Value& dic);

    oskit::ui::View& bgView() const { return *m_bgView; }
    oskit::ui::Label& nameL() const { return *m_nameL; }
    oskit::ui::Label& timeL() const { return *m_timeL; }
    oskit::ui::ImageView& picView() const { return *m_picView; }

protected:
    void layoutSubviews() override;

private:
    oskit::Value m_dic;
    std::shared_ptr<oskit::ui::View> m_bgView;
    std::shared_ptr<oskit::ui::Label> m_nameL;
    std::shared_ptr<oskit::ui::Label> m_timeL;
    std::shared_ptr<oskit::ui::ImageView> m_picView;
};
