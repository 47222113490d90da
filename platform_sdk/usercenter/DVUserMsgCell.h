/*
 * Declares the message list's cell. It keeps a copy of the last model it was given and exposes its
 * labels and views by reference to the owning list.
 */
#pragma once

#include <memory>
#include <string>

#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TableViewCell.h"
#include "platform_sdk/usercenter/DVUserMsgModel.h"

// One message: an envelope with a red dot while unread, the headline and its time, the summary.
class DVUserMsgCell : public oskit::ui::TableViewCell {
public:
    // The identifier under which the message list registers and dequeues this cell.
    static constexpr const char* kIdentifier = "DVUserMsgCell";

    explicit DVUserMsgCell(std::string reuseIdentifier = kIdentifier);

    const DVUserMsgModel& model() const { return m_model; }
    void setModel(const DVUserMsgModel& model);

    oskit::ui::ImageView& iconView() const { return *m_iconView; }
    oskit::ui::Label& nameL() const { return *m_nameL; }
    oskit::ui::Label& timeL() const { return *m_timeL; }
    oskit::ui::Label& showL() const { return *m_showL; }
    // These references stay valid as long as the cell, which owns each part through shared
    // pointers made in its constructor.
    oskit::ui::View& pointView() const { return *m_pointView; }

protected:
    void layoutSubviews() override;

private:
    DVUserMsgModel m_model;
    std::shared_ptr<oskit::ui::ImageView> m_iconView;
    std::shared_ptr<oskit::ui::Label> m_nameL;
    std::shared_ptr<oskit::ui::Label> m_timeL;
    std::shared_ptr<oskit::ui::Label> m_showL;
    std::shared_ptr<oskit::ui::View> m_pointView;
    std::shared_ptr<oskit::ui::View> m_line;
};
