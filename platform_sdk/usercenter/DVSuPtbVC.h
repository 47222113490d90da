#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "oskit/foundation/Value.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TextField.h"
#include "oskit/ui/ViewController.h"

// The user centre's platform-coin top-up: one of six fixed amounts or a typed one, paid in the
// payment provider's app or on the WeChat pay page (pushed on the page's navigation stack). The
// balance is asked for when the page is built and after each payment, and handed to the opener.
class DVSuPtbVC : public oskit::ui::ViewController, public oskit::ui::TextFieldDelegate {
public:
    static constexpr const char* kStoryboard = "DVSuTabBarVC";
    static constexpr const char* kIdentifier = "DVSuPtbVC";
    static constexpr const char* kInvalidAmountText = "请输入有效金额";
    static constexpr const char* kChosenColour = "#6137E7";
    static constexpr int kFirstPriceTag = 10;
    static constexpr std::array<const char*, 6> kPrices{"10", "30", "50", "100", "500", "1000"};

    // Registers the scene "DVSuPtbVC" of the storyboard "DVSuTabBarVC".
    static void registerInterfaces();

    // From the opener: "avatar" (URL) and "money" (the balance it knows).
    const oskit::Value& dataDic() const { return m_dataDic; }
    void setDataDic(oskit::Value dataDic) { m_dataDic = std::move(dataDic); }
    // Told the balance text after each refresh.
    void setDoRefreshBlock(std::function<void(const std::string& balance)> block) {
        m_doRefreshBlock = std::move(block);
    }

    // The amount to pay as it goes to the server.
    const std::string& money() const { return m_money; }
    oskit::ui::Button* priceBtn() const { return m_priceBtn; }
    oskit::ui::Button* nowBtn() const { return m_nowBtn; }

    oskit::ui::ImageView& iconView() { return *m_iconView; }
    oskit::ui::Label& nameL() { return *m_nameL; }
    oskit::ui::Label& ptbL() { return *m_ptbL; }
    oskit::ui::TextField& priceF() { return *m_priceF; }
    oskit::ui::Button& alipayBtn() { return *m_alipayBtn; }
    oskit::ui::Button& wxBtn() { return *m_wxBtn; }
    oskit::ui::ImageView& alipayIcon() { return *m_alipayIcon; }
    oskit::ui::ImageView& wxIcon() { return *m_wxIcon; }
    oskit::ui::View& priceView() { return *m_priceView; }
    oskit::ui::Button& payBtn() { return *m_payBtn; }
    oskit::ui::Button& priceButton(int tag);

    void doSelectedPriceBtn(oskit::ui::Control& sender);
    void payTypeBtnClick(oskit::ui::Control& sender);
    void doPay(oskit::ui::Control&);
    // Asks "Ttbpay/getTTB" for the balance, one turn of the loop later.
    void paySuccess();

    void textFieldDidBeginEditing(oskit::ui::TextField& field) override;
    bool textFieldShouldReturn(oskit::ui::TextField& field) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void initUI();
    void layoutCards();
    void payInProviderApp();
    void payOnWebPage();
    void doCheckPtb();
    void setPriceBorder(oskit::ui::Button& button, bool chosen);
    void toast(const std::string& text);
    // A top-up refusal: the HUD goes and the message shows.
    std::function<void(const oskit::Value&)> refused();
    std::weak_ptr<DVSuPtbVC> weakSelf();

    oskit::Value m_dataDic;
    std::function<void(const std::string&)> m_doRefreshBlock;
    std::string m_money;
    oskit::ui::Button* m_priceBtn = nullptr;
    oskit::ui::Button* m_nowBtn = nullptr;

    std::shared_ptr<oskit::ui::View> m_moneyView;
    std::shared_ptr<oskit::ui::ImageView> m_iconView;
    std::shared_ptr<oskit::ui::Label> m_nameL;
    std::shared_ptr<oskit::ui::Label> m_ptbCaption;
    std::shared_ptr<oskit::ui::Label> m_ptbL;
    std::shared_ptr<oskit::ui::Label> m_priceTitle;
    std::shared_ptr<oskit::ui::View> m_priceView;
    std::shared_ptr<oskit::ui::TextField> m_priceF;
    std::shared_ptr<oskit::ui::Label> m_payTitle;
    std::shared_ptr<oskit::ui::View> m_aliView;
    std::shared_ptr<oskit::ui::View> m_wxView;
    std::shared_ptr<oskit::ui::Button> m_alipayBtn;
    std::shared_ptr<oskit::ui::Button> m_wxBtn;
    std::shared_ptr<oskit::ui::ImageView> m_alipayIcon;
    std::shared_ptr<oskit::ui::ImageView> m_wxIcon;
    std::shared_ptr<oskit::ui::Button> m_payBtn;
};
