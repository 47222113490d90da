#pragma once

#include <functional>
#include <memory>

#include "oskit/ui/Button.h"
#include "platform_sdk/usercenter/DVRefreshViewController.h"

// The coupon centre: the coupons this account may claim for this game, one list in one reply.
// A row tap claims that coupon (its row collapses), the bottom button claims them all, the top
// band opens the box app's page, and the right bar button leads to the account's own coupons.
class DVSuCouponVC : public DVRefreshViewController {
public:
    static constexpr const char* kStoryboard = "DVSuTabBarVC";
    static constexpr const char* kIdentifier = "DVSuCouponVC";
    // The table lies between the bands above and below it.
    static constexpr double kTop = 131;
    static constexpr double kBottom = 72;
    static constexpr double kNotchedTop = 155;
    static constexpr double kNotchedBottom = 106;
    static constexpr double kRowHeight = 110;

    // Registers the scene "DVSuCouponVC" of the storyboard "DVSuTabBarVC".
    static void registerInterfaces();

    oskit::ui::Button& navBtn();
    oskit::ui::Button* allBtn() const { return m_allBtn.get(); }
    oskit::ui::Button* boxBtn() const { return m_boxBtn.get(); }

    void tableViewDidTriggerHeaderRefresh() override;
    void getAllCoupons();
    void goToBox();
    void goToMyCouponVC();

    int numberOfRows(oskit::ui::TableView&, int) override { return static_cast<int>(dataSource().size()); }
    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& tableView,
                                           oskit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRow(oskit::ui::TableView&, oskit::ui::IndexPath indexPath) override;
    void didSelectRow(oskit::ui::TableView& tableView, oskit::ui::IndexPath indexPath) override;

protected:
    // A row is read as the page's model reads it.
    void readRow(const oskit::ValueReader& row) const override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

private:
    void initUI();
    void toast(const std::string& text);
    // Sends a claim; on success toasts and hands the page to `claimed`, else toasts why not.
    void postClaim(const char* path, const oskit::Value& parameters,
                   std::function<void(DVSuCouponVC&)> claimed);
    void onNavBtn(oskit::ui::Control&) { goToMyCouponVC(); }
    void onAllBtn(oskit::ui::Control&) { getAllCoupons(); }
    void onBoxBtn(oskit::ui::Control&) { goToBox(); }

    std::shared_ptr<oskit::ui::Button> m_navBtn;
    std::shared_ptr<oskit::ui::Button> m_allBtn;
    std::shared_ptr<oskit::ui::Button> m_boxBtn;
};
