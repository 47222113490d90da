#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oskit/ui/DropDownMenu.h"
#include "oskit/ui/ImageView.h"
#include "platform_sdk/usercenter/DVPingListVC.h"

// The players' reviews of the game, behind the strategy tab's "评论": a banner that opens the
// commenting rules, a heading with a sort menu (by time or by likes), the reviews page by page and
// the comment bar that posts a new review. A row opens the review's detail page.
class DVPingVC : public DVPingListVC {
public:
    static constexpr double kBannerHeight = 44;
    static constexpr double kHeadingY = 54;
    static constexpr double kHeadingHeight = 30;
    static constexpr double kTableY = 84;

    oskit::ui::View& topView();
    oskit::ui::DropDownMenu& menu();
    oskit::ui::ImageView& picView();
    const std::vector<std::string>& menuArr() const { return m_menuArr; }
    // "px": 0 by time, 1 by likes.
    std::int64_t flag() const { return m_flag; }
    // A menu choice: the first page again in that order.
    void selectSort(int index);
    void goToRoleVC();

    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& tableView,
                                           oskit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRow(oskit::ui::TableView&, oskit::ui::IndexPath indexPath) override;
    void didSelectRow(oskit::ui::TableView& tableView, oskit::ui::IndexPath indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    const char* listPath() const override;
    oskit::Value listParameters() const override;
    oskit::Value commitParameters() const override;

private:
    void layoutPage();

    std::shared_ptr<oskit::ui::View> m_topView;
    std::shared_ptr<oskit::ui::DropDownMenu> m_menu;
    std::shared_ptr<oskit::ui::ImageView> m_picView;
    std::vector<std::string> m_menuArr;
    std::int64_t m_flag = 1;
};
