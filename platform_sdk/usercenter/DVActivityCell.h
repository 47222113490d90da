#pragma once

#include <memory>
#include <string>

#include "oskit/foundation/Value.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TableViewCell.h"

// One activity post of the game on a card: its picture with the coloured tag, the title and the
// day it was posted.
class DVActivityCell : public oskit::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "DVActivityCell";

    explicit DVActivityCell(std::string reuseIdentifier = kIdentifier);

    // The row height that shows the whole card at a table width.
    static double heightForWidth(double width);

    const oskit::Value& dic() const { return m_dic; }
    void setDic(const oskit::Value& dic);

    oskit::ui::View& bgView() const { return *m_bgView; }
    oskit::ui::Label& nameL() const { return *m_nameL; }
    oskit::ui::Label& tagL() const { return *m_tagL; }
    oskit::ui::Label& timeL() const { return *m_timeL; }
    oskit::ui::ImageView& picView() const { return *m_picView; }

protected:
    void layoutSubviews() override;

private:
    oskit::Value m_dic;
    std::shared_ptr<oskit::ui::View> m_bgView;
    std::shared_ptr<oskit::ui::Label> m_nameL;
    std::shared_ptr<oskit::ui::Label> m_tagL;
    std::shared_ptr<oskit::ui::Label> m_timeL;
    std::shared_ptr<oskit::ui::ImageView> m_picView;
};
