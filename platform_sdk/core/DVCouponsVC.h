#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oskit/ui/Button.h"
#include "oskit/ui/TableView.h"
#include "oskit/ui/ViewController.h"
#include "platform_sdk/core/DVCouponsModel.h"

// The coupon list over the payment centre: the coupons the platform offers for the order amount,
// one of which the player picks. Presented with a custom style; it dims what lies under it.
class DVCouponsVC : public oskit::ui::ViewController,
                    public oskit::ui::TableViewDataSource,
                    public oskit::ui::TableViewDelegate {
public:
    static constexpr const char* kStoryboard = "DVPayVC";
    static constexpr const char* kIdentifier = "DVCouponsVC";

    const std::string& money() const { return m_money; }
    void setMoney(std::string money) { m_money = std::move(money); }
    void setCouponsBlock(std::function<void(const DVCouponsModel&)> block) {
        m_couponsBlock = std::move(block);
    }

    // What the list says when the platform has no coupon for the order.
    static constexpr const char* kNoCouponsText = "暂无可用抵扣券";

    // Asks "payxiao/getcoupons" for the coupons of the amount; a refusal or a failure leaves the
    // list as it is. Once answered, an empty list says kNoCouponsText.
    void loadData();
    void doCancel(oskit::ui::Control&);
    // Opens the box app's page from the login reply and closes the list.
    void goToGameBox(oskit::ui::Control&);

    const std::vector<DVCouponsModel>& dataSource() const { return m_dataSource; }
    oskit::ui::TableView& tableView() const { return *m_tableView; }
    oskit::ui::View& couponsView() const { return *m_couponsView; }
    oskit::ui::Label& emptyL() const { return *m_emptyL; }
    // The panel's leading inset (the storyboard's "left" constraint).
    double left() const { return m_left; }

    int numberOfRows(oskit::ui::TableView&, int) override { return static_cast<int>(m_dataSource.size()); }
    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& tableView,
                                           oskit::ui::IndexPath indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void layoutPanel();
    void showList();

    std::string m_money;
    std::function<void(const DVCouponsModel&)> m_couponsBlock;
    std::shared_ptr<oskit::ui::View> m_couponsView;
    std::shared_ptr<oskit::ui::TableView> m_tableView;
    std::shared_ptr<oskit::ui::Label> m_titleL;
    std::shared_ptr<oskit::ui::Label> m_emptyL;
    std::shared_ptr<oskit::ui::Button> m_closeBtn;
    std::shared_ptr<oskit::ui::Button> m_boxBtn;
    double m_left = 10;
    std::vector<DVCouponsModel> m_dataSource;
};
