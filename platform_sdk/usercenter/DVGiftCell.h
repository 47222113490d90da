#pragma once

#include <functional>
#include <memory>
#include <string>

#include "oskit/foundation/Value.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TableViewCell.h"

// One gift card: its name, then either what it holds and until when (a "领取" button claims it) or,
// once claimed, its code and how to use it (a "复制" button copies the code).
class DVGiftCell : public oskit::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "DVGiftCell";
    static constexpr double kCopyToastDelay = 0.1;

    explicit DVGiftCell(std::string reuseIdentifier = kIdentifier);

    const oskit::Value& dic() const { return m_dic; }
    void setDic(const oskit::Value& dic);
    // Set by the page: reloads its list (after a claim went through).
    void setDoRefrsh(std::function<void()> block) { m_doRefrsh = std::move(block); }

    oskit::ui::Label& nameL() const { return *m_nameL; }
    oskit::ui::Label& showL() const { return *m_showL; }
    oskit::ui::Label& timeL() const { return *m_timeL; }
    oskit::ui::Button& btn() const { return *m_btn; }

    void doBtnClick(oskit::ui::Control&);

protected:
    void layoutSubviews() override;

private:
    bool claimed() const;
    void copyCode();
    void claim();

    oskit::Value m_dic;
    std::function<void()> m_doRefrsh;
    std::shared_ptr<oskit::ui::Label> m_nameL;
    std::shared_ptr<oskit::ui::Label> m_showL;
    std::shared_ptr<oskit::ui::Label> m_timeL;
    std::shared_ptr<oskit::ui::Button> m_btn;
    std::shared_ptr<oskit::ui::View> m_line;
};
