#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "oskit/dispatch/Timer.h"
#include "oskit/foundation/Value.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TableView.h"
#include "platform_sdk/core/DVBaseVC.h"
#include "platform_sdk/core/DVPayNoticeView.h"
#include "platform_sdk/core/DVPendingOrder.h"

struct DVCouponsModel;
struct DVOrderFields;

// The payment centre: the player picks a pay way, a coupon and the platform subsidy, sees the
// price before and after discounts, and pays by platform coins, vouchers or star coins (settled
// by the server at once), in the payment provider's app, or on a web page whose result is polled.
// Blocks that outlive the screen (replies, the provider's result, the web page, the poll) hold it
// weakly; closing it stops the poll.
class DVPayVC : public DVBaseVC, public oskit::ui::TableViewDataSource, public oskit::ui::TableViewDelegate {
public:
    static constexpr const char* kStoryboard = "DVPayVC";
    static constexpr const char* kIdentifier = "DVPayVC";
    static constexpr double kRowHeight = 50;
    static constexpr double kBillionStripHeight = 42;
    // The poll: first request at once, then every 2 seconds, 31 requests in all.
    static constexpr double kPollInterval = 2;
    static constexpr std::int64_t kPollCount = 30;

    static DVPendingOrder& pendingOrder();
    // The pending order when it is still the one numbered `serial`; null (with a log line) when the
    // centre was opened for another order since: a late result is not the new order's.
    static DVPendingOrder* orderNumbered(std::uint64_t serial);
    // The order this screen was opened for.
    std::uint64_t orderSerial() const { return m_orderSerial; }

    // The failure result of an order that arrives while another awaits its result.
    static constexpr const char* kBusyMessage = "已有订单正在支付";
    static constexpr const char* kNotSentCode = "3";
    static constexpr const char* kBadAmountMessage = "金额格式异常";

    // Stores the order and presents the payment centre (in the SDK's navigation controller, full
    // screen) on the top window's root controller. A centre shows and pays only the order it was
    // opened for: while an order awaits its result, a further one is refused at once with the
    // failure result (kBusyMessage, kNotSentCode) and the pending order stays. An amount that is not
    // a number shows "金额格式异常", opens nothing and fails the order with that message. Returns
    // the screen, or null.
    static std::shared_ptr<DVPayVC> loadToPayVCWithroleid(
        const std::string& roleId, const std::string& serviceId, const std::string& aliPayMoney,
        const std::string& cpExtend, const std::string& productName, const std::string& productDesc,
        DVPendingOrder::Success success, DVPendingOrder::Failure faild);
    // The scenes and interface files of the payment screens in the interface registry.
    static void registerInterfaces();

    ~DVPayVC() override;

    void initUI();
    // Asks the platform for the game's pay ways, balances, discount and subsidy.
    void loadData();
    // Applies a pay-way row (its style and whether it allows the subsidy) to the prices.
    void setPayViewWithPayStyle(std::int64_t style, bool isSupprotBillion);
    void doBillionBtnClick(oskit::ui::Control&);
    void goToCoupons(oskit::ui::Control&);
    void doPay(oskit::ui::Control&) { doPay(); }
    void doPay();

    void goToPtbPay();
    void goToDjqPay();
    void goToXinPay();
    void goToAlipayAppPayWithUrl(const std::string& path);
    void goToGFWxPayWithUrl(const std::string& path);
    // The order was paid in full by discounts.
    void payWithFree();
    void goToPayWithType(const std::string&, const std::string&) {}

    void loadTimer();
    void pause();
    void resume() { loadTimer(); }

    // Closes the screen. Left with the back button before any outcome reached the caller, the
    // payment counts as cancelled: the failure block gets ("取消充值", "1", money) once; while a
    // balance order is in flight its reply gives the result instead (the server may have charged).
    void popAction() override;
    void setLinePrice(const std::string& text);

    DVPayNoticeView& noticeView();
    oskit::ui::View& coverView();

    int numberOfRows(oskit::ui::TableView&, int) override;
    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& tableView,
                                           oskit::ui::IndexPath indexPath) override;
    void didSelectRow(oskit::ui::TableView& tableView, oskit::ui::IndexPath indexPath) override;

    // --- state and outlets (read by tests)
    const oskit::Value& dataSource() const { return m_dataSource; }
    std::int64_t selectedIndex() const { return m_selectedIndex; }
    std::int64_t payStyle() const { return m_payStyle; }
    double finalDiscount() const { return m_finalDiscount; }
    bool isShowCoupon() const { return m_isShowCoupon; }
    bool isPolling() const { return m_timer != nullptr; }
    // The pay ways were asked for and neither their reply nor a failure has come yet.
    bool isLoadingPayWays() const { return m_loadingPayWays; }
    oskit::ui::TableView& tableView() const { return *m_tableView; }
    oskit::ui::Button& couponBtn() const { return *m_couponBtn; }
    oskit::ui::Button& payBtn() const { return *m_payBtn; }
    oskit::ui::Button& billionBtn() const { return *m_billionBtn; }
    oskit::ui::Label& productNameL() const { return *m_productNameL; }
    oskit::ui::Label& moneyL() const { return *m_moneyL; }
    oskit::ui::Label& realMoneyL() const { return *m_realMoneyL; }
    oskit::ui::Label& discountL() const { return *m_discountL; }
    // The order's amount in yuan.
    oskit::ui::Label& amountL() const { return *m_amountL; }
    oskit::ui::Label& billionShowL() const { return *m_billionShowL; }
    double billionViewH() const { return m_billionViewH; }
    double tableViewH() const { return m_tableViewH; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    std::weak_ptr<DVPayVC> weakSelf();
    oskit::RunLoop& loop();
    void buildViews();
    void layoutContent();
    void applyPayWays(const oskit::Value& reply);
    void chooseCoupon(const DVCouponsModel& coupon);
    void setCouponButton(const std::string& title, const char* colour);
    // The row's values (absent past the end).
    oskit::Value row(std::int64_t index) const;
    bool selectedRowAllowsBillion() const;
    // What every order carries: the pending order's texts and the chosen coupon.
    DVOrderFields orderFields(const std::string& money, const std::string& realMoney) const;
    std::string subsidyFlag() const;
    // The notice on the cover, the cover on the top window.
    void showNotice(const std::string& statusText, const std::string& payStatus,
                    std::optional<DVPayError> error);
    // Takes the order request about to go: disables the pay button and returns the request's
    // number; nothing while another request of the order is in flight or the order had its result.
    std::optional<std::string> startRequest(bool settledByReply);
    // Results of the order requests, tied to the order (`serial`) and to the request (`number`).
    template <typename Model>
    static std::function<void(const Model&)> balancePaid(std::weak_ptr<DVPayVC> weak, std::uint64_t serial,
                                                         std::string number);
    static std::function<void(const oskit::Value&, const oskit::Value&)> balanceRefused(
        std::weak_ptr<DVPayVC> weak, std::uint64_t serial, std::string number);
    static std::function<void(const oskit::Value&)> pageRefused(std::weak_ptr<DVPayVC> weak, std::uint64_t serial,
                                                                std::string number);
    // The order ends refused: the failure result, the message where the player sees it, the screen
    // closes (a refused order cannot be paid again in it).
    static void endRefused(std::weak_ptr<DVPayVC> weak, DVPendingOrder& order, const std::string& toast,
                           const std::string& message, const std::string& code);
    // The order is still this screen's and awaits its result (a late provider answer, the web page
    // left after the screen was closed, are nothing then).
    bool stillPaying() const;
    // Closes the screen without answering the order (its result is given by the caller).
    void closeScreen();
    // Labels of the prices: the struck-through line price only when something is taken off the
    // order's amount, the discount (`factor`) only when one is in force.
    void showPrices(const std::string& linePrice, const std::string& realPrice, double factor);
    void pollOnce();

    oskit::Value m_dataSource = oskit::Value(oskit::ValueArray());
    std::int64_t m_selectedIndex = 0;
    std::int64_t m_payStyle = 0;
    // Balances in millionths (of a yuan; of a coin for platform coins); none when the reply gave
    // no amount.
    std::optional<std::int64_t> m_djq;
    std::optional<std::int64_t> m_ptb;
    std::optional<std::int64_t> m_xin;
    double m_discount = 1;
    double m_billionDiscount = 1;
    bool m_isBillionSupportCoupon = false;
    double m_finalDiscount = 1;
    bool m_isShowCoupon = false;
    bool m_loadingPayWays = false;
    std::uint64_t m_orderSerial = 0;
    bool m_closed = false;
    std::shared_ptr<oskit::Timer> m_timer;
    std::int64_t m_pollsLeft = 0;
    std::shared_ptr<DVPayNoticeView> m_noticeView;
    std::shared_ptr<oskit::ui::View> m_coverView;

    double m_tableViewH = 0;
    double m_billionViewH = 0;
    std::shared_ptr<oskit::ui::View> m_headerView;
    std::shared_ptr<oskit::ui::Label> m_productNameL;
    std::shared_ptr<oskit::ui::Label> m_amountL;
    std::shared_ptr<oskit::ui::Label> m_moneyL;
    std::shared_ptr<oskit::ui::Label> m_realMoneyL;
    std::shared_ptr<oskit::ui::Label> m_discountL;
    std::shared_ptr<oskit::ui::View> m_billionView;
    std::shared_ptr<oskit::ui::Button> m_billionBtn;
    std::shared_ptr<oskit::ui::Label> m_billionShowL;
    std::shared_ptr<oskit::ui::View> m_couponView;
    std::shared_ptr<oskit::ui::Label> m_couponTitleL;
    std::shared_ptr<oskit::ui::Button> m_couponBtn;
    std::shared_ptr<oskit::ui::Label> m_wayTitleL;
    std::shared_ptr<oskit::ui::TableView> m_tableView;
    std::shared_ptr<oskit::ui::Button> m_payBtn;
};
