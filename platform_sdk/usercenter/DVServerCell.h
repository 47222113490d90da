#pragma once

#include <memory>

#include "oskit/foundation/Value.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TableViewCell.h"

// A row of the server-opening list: a bullet, the server's name, its opening day and hour, and a
// badge saying whether it is open yet.
class DVServerCell : public oskit::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "DVServerCell";
    static constexpr const char* kOpenText = "已开服";
    static constexpr const char* kComingText = "未开服";
    static constexpr const char* kAccent = "#6137E7";

    explicit DVServerCell(std::string reuseIdentifier = kIdentifier);

    const oskit::Value& dic() const { return m_dic; }
    // "servername", "day" and "hour", "status" (true: open).
    void setDic(const oskit::Value& dic);

    oskit::ui::Label& statusL() const { return *m_statusL; }
    oskit::ui::Label& timeL() const { return *m_timeL; }
    oskit::ui::Label& serverL() const { return *m_serverL; }
    oskit::ui::ImageView& pointIcon() const { return *m_pointIcon; }

    // The badge's background of an open server.
    static oskit::ui::Color openColour();

protected:
    void layoutSubviews() override;

private:
    oskit::Value m_dic;
    std::shared_ptr<oskit::ui::Label> m_statusL;
    std::shared_ptr<oskit::ui::Label> m_timeL;
    std::shared_ptr<oskit::ui::Label> m_serverL;
    std::shared_ptr<oskit::ui::ImageView> m_pointIcon;
};
