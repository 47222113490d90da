#pragma once

#include <functional>
#include <memory>

#include "oskit/ui/Button.h"
#include "oskit/ui/IndexPath.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TableViewCell.h"
#include "platform_sdk/usercenter/DVSuSubNameModel.h"

// A sub-account row: its name and, for the one used last, a mark; the arrow toggle on the right
// opens the role details (role, level, server) under the name, and the page then reloads the row
// at its new height.
class DVSuSuNameCell : public oskit::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "DVSuSuNameCell";
    static constexpr const char* kBorderColor = "#6137E7";
    // The toggle's distance to the cell's bottom, shown and hidden.
    static constexpr double kShownBtnBottom = 40;
    static constexpr double kHiddenBtnBottom = 10;

    explicit DVSuSuNameCell(std::string reuseIdentifier = kIdentifier);

    const DVSuSubNameModel& model() const { return m_model; }
    void setModel(const DVSuSubNameModel& model);
    oskit::ui::IndexPath indexPath() const { return m_indexPath; }
    void setIndexPath(oskit::ui::IndexPath indexPath) { m_indexPath = indexPath; }
    void setDoRefreshBlock(std::function<void(oskit::ui::IndexPath)> block) { m_doRefreshBlock = std::move(block); }

    void setBtnIsShow(bool show);
    void doBtnClick(oskit::ui::Control& sender);

    oskit::ui::View& titlesView() const { return *m_titlesView; }
    oskit::ui::Label& nameL() const { return *m_nameL; }
    oskit::ui::Label& lastL() const { return *m_lastL; }
    oskit::ui::View& bgView() const { return *m_bgView; }
    oskit::ui::Button& btn() const { return *m_btn; }
    oskit::ui::Label& roleL() const { return *m_roleL; }
    oskit::ui::Label& levelL() const { return *m_levelL; }
    oskit::ui::Label& serverL() const { return *m_serverL; }
    double btnBottom() const { return m_btnBottom; }

protected:
    void layoutSubviews() override;

private:
    DVSuSubNameModel m_model;
    oskit::ui::IndexPath m_indexPath{0, 0};
    std::function<void(oskit::ui::IndexPath)> m_doRefreshBlock;
    double m_btnBottom = kHiddenBtnBottom;
    std::shared_ptr<oskit::ui::View> m_bgView;
    std::shared_ptr<oskit::ui::View> m_titlesView;
    std::shared_ptr<oskit::ui::Label> m_nameL;
    std::shared_ptr<oskit::ui::Label> m_lastL;
    std::shared_ptr<oskit::ui::Button> m_btn;
    std::shared_ptr<oskit::ui::Label> m_roleL;
    std::shared_ptr<oskit::ui::Label> m_levelL;
    std::shared_ptr<oskit::ui::Label> m_serverL;
};
