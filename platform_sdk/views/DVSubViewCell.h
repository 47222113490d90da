#pragma once

#include <memory>

#include "oskit/ui/Label.h"
#include "oskit/ui/TableViewCell.h"
#include "platform_sdk/views/DVSubViewModel.h"

// A row of the sub-account chooser: the nickname and, for the sub-account used last, a mark.
class DVSubViewCell : public oskit::ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "DVSubViewCell";

    DVSubViewCell();

    void setModel(const DVSubViewModel& model);
    oskit::ui::Label& nameL() const { return *m_nameL; }
    oskit::ui::Label& lastL() const { return *m_lastL; }

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<oskit::ui::Label> m_nameL;
    std::shared_ptr<oskit::ui::Label> m_lastL;
};
