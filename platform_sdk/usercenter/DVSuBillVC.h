#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oskit/ui/Button.h"
#include "oskit/ui/DropDownMenu.h"
#include "oskit/ui/Label.h"
#include "platform_sdk/usercenter/DVRefreshViewController.h"

// The account's records of one balance (platform coins, star coins, or cash vouchers when neither
// is set), page by page: income or spending by the two type buttons, narrowed by source with the
// drop-down menu where the balance has sources on that side. "screen" tells the server the source:
// 0 until the player changes anything, 1 after a change of side, the option's place (from 1)
// after a choice in the menu.
class DVSuBillVC : public DVRefreshViewController {
public:
    static constexpr const char* kStoryboard = "DVSuTabBarVC";
    static constexpr const char* kIdentifier = "DVSuBillVC";
    static constexpr double kRowHeight = 45;
    static constexpr double kMenuRowHeight = 30;
    static constexpr double kTypeRowHeight = 44;
    static constexpr double kMenuWidth = 100;
    static constexpr double kSideInset = 16;

    // Registers the scene "DVSuBillVC" of the storyboard "DVSuTabBarVC".
    static void registerInterfaces();

    // Set before the page shows; platform coins are tested first.
    bool isPtb() const { return m_isPtb; }
    void setIsPtb(bool is) { m_isPtb = is; }
    bool isStars() const { return m_isStars; }
    void setIsStars(bool is) { m_isStars = is; }

    oskit::ui::View& bgView() const { return *m_bgView; }
    oskit::ui::Button& oneBtn() const { return *m_oneBtn; }
    oskit::ui::Button& twoBtn() const { return *m_twoBtn; }
    oskit::ui::View& indicator() const { return *m_indicator; }
    oskit::ui::Button* nowBtn() const { return m_nowBtn; }
    oskit::ui::Label& showL() const { return *m_showL; }
    // Made on first use.
    oskit::ui::DropDownMenu& menu();
    const std::vector<std::string>& menuArr() const { return m_menuArr; }
    const std::string& url() const { return m_url; }
    std::int64_t flag() const { return m_flag; }

    void doTypeBtnClick(oskit::ui::Control& sender);
    // The menu's choice of option `index` (from 0).
    void didSelectMenuIndex(int index);

    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;
    int numberOfRows(oskit::ui::TableView&, int) override { return static_cast<int>(dataSource().size()); }
    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& tableView,
                                           oskit::ui::IndexPath indexPath) override;

protected:
    void readRow(const oskit::ValueReader& row) const override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

private:
    // One side of a balance: its records and the menu's options (none: no menu on that side).
    struct Side {
        const char* path;
        std::vector<std::string> options;
    };
    struct Balance {
        const char* name;
        const char* title;
        Side income;
        Side spending;
    };
    const Balance& balance() const;
    void initUI();
    void makeHeader();
    // Takes the side's path and, where it has options, its options; shows or hides the menu.
    void applySide(const Side& side);
    void loadPage(bool first);

    bool m_isPtb = false;
    bool m_isStars = false;
    std::shared_ptr<oskit::ui::View> m_bgView;
    std::shared_ptr<oskit::ui::Button> m_oneBtn;
    std::shared_ptr<oskit::ui::Button> m_twoBtn;
    std::shared_ptr<oskit::ui::View> m_indicator;
    std::shared_ptr<oskit::ui::Label> m_showL;
    std::shared_ptr<oskit::ui::DropDownMenu> m_menu;
    oskit::ui::Button* m_nowBtn = nullptr;
    std::vector<std::string> m_menuArr;
    std::string m_url;
    std::int64_t m_flag = 0;
};
