/*
 * Runs the coin top-up page. initUI builds a balance card, a grid of fixed prices plus a
 * typed-amount field, two payment rows and a pay button, then asks for the balance. The chosen
 * price is m_priceBtn, which is null while an amount is typed. m_nowBtn is the chosen payment row.
 * doPay reads both, then goes either through the provider app or through a pushed web page. Every
 * path that may have paid ends in paySuccess, which refetches the balance on the main loop and
 * reports it through m_doRefreshBlock. All async callbacks hold the page weakly.
 */
#include "platform_sdk/usercenter/DVSuPtbVC.h"
#include "platform_sdk/usercenter/DVValueText.h"

#include "oskit/ui/InterfaceRegistry.h"
#include "oskit/ui/NavigationController.h"
#include "oskit/ui/ProgressHUD.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVPayAPI.h"
#include "platform_sdk/core/DVPayPlug.h"
#include "platform_sdk/core/DVReply.h"
#include "platform_sdk/core/DVWebPayVC.h"
#include "platform_sdk/core/NetWorkManager.h"
#include "platform_sdk/core/QZNMessage.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/usercenter/DVMainQueue.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageDVColor.h"
#include "platform_sdk/core/UIImageViewDVExtension.h"
#include "platform_sdk/core/UIViewExtension.h"
#include "platform_sdk/usercenter/DVTopUpAmount.h"

using namespace oskit::ui;
using oskit::Value;

namespace {

// The exact status text the pay plug must report for the page to refetch the balance; any other
// status is only shown.
constexpr const char* kPaidStatus = "充值成功";
constexpr double kMargin = 15;
constexpr double kPriceHeight = 50;
constexpr double kRowHeight = 50;

// The page's view: a touch on its background ends the typing.
class PageView : public View {
public:
    using View::View;
    void touchesBegan(const TouchList&) override { endEditing(); }
};

// The border colour of unchosen price buttons and of the typed-amount field.
Color grey() {
    return Color(220 / 255.0, 220 / 255.0, 220 / 255.0, 1);
}

std::shared_ptr<Label> makeLabel(const std::string& text, double size, const Color& colour, bool bold = false) {
    auto label = std::make_shared<Label>();
    label->setText(text);
    label->setFont(bold ? Font::boldSystem(size) : Font::system(size));
    label->setTextColor(colour);
    return label;
}

}  // namespace

void DVSuPtbVC::registerInterfaces() {
    // Lets the registry build this page by the kStoryboard and kIdentifier names.
    InterfaceRegistry::shared().registerController(kStoryboard, kIdentifier,
                                                   [] { return std::make_shared<DVSuPtbVC>(); });
}

std::weak_ptr<DVSuPtbVC> DVSuPtbVC::weakSelf() {
    // Needs the page to be owned by a shared_ptr; every async callback below gets its weak pointer
    // from here.
    return std::static_pointer_cast<DVSuPtbVC>(shared_from_this());
}

Button& DVSuPtbVC::priceButton(int tag) {
    // The reference dynamic_cast throws std::bad_cast if the view with that tag is not a Button.
    return dynamic_cast<Button&>(*m_priceView->viewWithTag(tag));
}

void DVSuPtbVC::loadView() {
    Window* w = window();
    // The view takes the window's bounds when there is a window, else the main screen's.
    setView(std::make_shared<PageView>(w ? w->bounds() : Screen::main().bounds()));
}

void DVSuPtbVC::viewDidLoad() {
    ViewController::viewDidLoad();
    initUI();
}

void DVSuPtbVC::initUI() {
    setTitle("平台币充值");
    view().setBackgroundColor(UIColorDVHex::colorWithHexString("#F9F9F9"));
    const Color dark = UIColorDVHex::colorWithHexString("#333333");
    const Color accent = UIColorDVHex::colorWithHexString(kChosenColour);

    m_moneyView = std::make_shared<View>();
    m_moneyView->setBackgroundColor(Color::white());
    m_iconView = std::make_shared<ImageView>();
    m_iconView->setCornerRadius(25);
    m_iconView->setClipsToBounds(true);
    m_nameL = makeLabel("", 16, dark, true);
    m_ptbCaption = makeLabel("平台币余额", 13, UIColorDVHex::colorWithHexString("#999999"));
    m_ptbL = makeLabel("", 22, accent, true);
    for (const auto& part : std::initializer_list<ViewPtr>{m_iconView, m_nameL, m_ptbCaption, m_ptbL}) {
        m_moneyView->addSubview(part);
    }

    m_priceTitle = makeLabel("选择充值金额（元）", 15, dark, true);
    m_priceView = std::make_shared<View>();
    // Button i gets tag kFirstPriceTag + i, so subtracting kFirstPriceTag from a tag gives its
    // index back into kPrices. Only the first button starts with the chosen border.
    for (std::size_t i = 0; i < kPrices.size(); ++i) {
        auto button = std::make_shared<Button>();
        button->setTag(kFirstPriceTag + static_cast<int>(i));
        button->setTitle(std::string(kPrices[i]) + "元");
        button->setTitleColor(dark);
        button->setFont(Font::system(16));
        button->setBackgroundColor(Color::white());
        button->setCornerRadius(5);
        button->addTarget(this, &DVSuPtbVC::doSelectedPriceBtn, TouchUpInside);
        m_priceView->addSubview(button);
        setPriceBorder(*button, i == 0);
    }
    m_priceF = std::make_shared<TextField>();
    m_priceF->setPlaceholder("其他金额（元）");
    m_priceF->setBackgroundColor(Color::white());
    m_priceF->setBorder(1, grey());
    m_priceF->setCornerRadius(5);
    // The page is the field's delegate, so textFieldDidBeginEditing can drop the chosen price when
    // typing starts.
    m_priceF->setDelegate(this);

    m_payTitle = makeLabel("选择支付方式", 15, dark, true);
    const auto payRow = [&](std::shared_ptr<View>& row, const char* icon, const char* name,
                            std::shared_ptr<ImageView>& check, std::shared_ptr<Button>& button) {
        row = std::make_shared<View>();
        row->setBackgroundColor(Color::white());
        auto iconView = std::make_shared<ImageView>(UIImageDVColor::sdkImageNamed(icon));
        iconView->setFrame(Rect(kMargin, 13, 24, 24));
        auto nameL = makeLabel(name, 15, dark);
        nameL->setFrame(Rect(50, 0, 150, kRowHeight));
        check = std::make_shared<ImageView>();
        button = std::make_shared<Button>();
        button->addTarget(this, &DVSuPtbVC::payTypeBtnClick, TouchUpInside);
        // The order matters: layoutCards finds the check mark at subviews()[2] and the
        // row-covering button at [3].
        for (const auto& part : std::initializer_list<ViewPtr>{iconView, nameL, check, button}) {
            row->addSubview(part);
        }
    };
    payRow(m_aliView, "dvx_pay_alipayIcon.png", "支付宝", m_alipayIcon, m_alipayBtn);
    payRow(m_wxView, "dvx_pay_wxIcon.png", "微信支付", m_wxIcon, m_wxBtn);
    // The provider-app row starts chosen, matching m_nowBtn below.
    m_alipayIcon->setImage(UIImageDVColor::sdkImageNamed("dvx_pay_btnSelectedBg.png"));
    m_wxIcon->setImage(UIImageDVColor::sdkImageNamed("dvx_pay_btnNormalBg.png"));
    m_alipayBtn->setSelected(true);

    m_payBtn = std::make_shared<Button>();
    m_payBtn->setTitle("立即充值");
    m_payBtn->setTitleColor(Color::white());
    m_payBtn->setFont(Font::boldSystem(17));
    m_payBtn->setBackgroundColor(accent);
    m_payBtn->setCornerRadius(22);
    m_payBtn->addTarget(this, &DVSuPtbVC::doPay, TouchUpInside);

    for (const auto& part : std::initializer_list<ViewPtr>{m_moneyView, m_priceTitle, m_priceView, m_priceF,
                                                           m_payTitle, m_aliView, m_wxView, m_payBtn}) {
        view().addSubview(part);
    }
    layoutCards();

    UIImageViewDVExtension::setGameIconWithUrlStr(*m_iconView, dvValueText(m_dataDic["avatar"]), "dv_noPic.png");
    // The fallback image is set only when the icon extension left the view empty.
    if (!m_iconView->image()) {
        m_iconView->setImage(UIImageDVColor::sdkImageNamed("dv_noPic.png"));
    }
    m_nameL->setText(dvValueText(ShareVale::sharedInstance()->userName()));
    m_ptbL->setText(dvValueText(m_dataDic["money"]));
    // Starting state: provider-app payment and the first price.
    m_nowBtn = m_alipayBtn.get();
    m_money = kPrices[0];
    m_priceBtn = &priceButton(kFirstPriceTag);
    // Nothing has been paid yet; this only fetches the current balance on load.
    paySuccess();
}

void DVSuPtbVC::layoutCards() {
    // Worked example with a view 375 wide: the cards are 345 wide and each price is (345 - 20) / 3
    // ≈ 108.3 wide. Price 4 sits at x 118.3 (column 1) and y 60 (row 1). The grid view is 110
    // high, room for two rows. The second payment row starts at 418, and the pay button at 358 +
    // 100 + 36 = 494.
    const double width = view().bounds().size.width - 2 * kMargin;
    m_moneyView->setFrame(Rect(kMargin, 15, width, 90));
    m_iconView->setFrame(Rect(kMargin, 20, 50, 50));
    m_nameL->setFrame(Rect(80, 18, width - 95, 22));
    m_ptbCaption->setFrame(Rect(80, 44, 80, 26));
    m_ptbL->setFrame(Rect(160, 40, width - 175, 32));
    m_priceTitle->setFrame(Rect(kMargin, 118, width, 22));
    m_priceView->setFrame(Rect(kMargin, 148, width, 2 * kPriceHeight + 10));
    const double priceWidth = (width - 20) / 3;
    for (int i = 0; i < static_cast<int>(kPrices.size()); ++i) {
        priceButton(kFirstPriceTag + i)
            .setFrame(Rect((i % 3) * (priceWidth + 10), (i / 3) * (kPriceHeight + 10), priceWidth, kPriceHeight));
    }
    m_priceF->setFrame(Rect(kMargin, 270, width, 44));
    m_payTitle->setFrame(Rect(kMargin, 328, width, 22));
    m_aliView->setFrame(Rect(kMargin, 358, width, kRowHeight));
    m_wxView->setFrame(Rect(kMargin, 358 + kRowHeight + 10, width, kRowHeight));
    for (View* row : {m_aliView.get(), m_wxView.get()}) {
        // The check mark and the button that covers the row.
        row->subviews()[2]->setFrame(Rect(width - kMargin - 20, 15, 20, 20));
        row->subviews()[3]->setFrame(Rect(0, 0, width, kRowHeight));
    }
    m_payBtn->setFrame(Rect(kMargin, 358 + 2 * kRowHeight + 36, width, 44));
    for (View* card : {m_moneyView.get(), m_aliView.get(), m_wxView.get()}) {
        // The balance card and both payment rows get the same shadow; the price grid and pay
        // button do not.
        UIViewExtension::setShadowWithCornerRadius(*card, 5, 5, Size{0, 0});
    }
}

void DVSuPtbVC::setPriceBorder(Button& button, bool chosen) {
    button.setBorder(1, chosen ? UIColorDVHex::colorWithHexString(kChosenColour) : grey());
}

void DVSuPtbVC::doSelectedPriceBtn(Control& sender) {
    // Tapping a price ends and clears any typed amount, so the tapped price is what doPay uses.
    if (m_priceF->isEditing()) {
        m_priceF->endEditing();
    }
    if (!m_priceF->text().empty()) {
        m_priceF->setText("");
    }
    auto& button = dynamic_cast<Button&>(sender);
    // Tapping the chosen price again changes nothing.
    if (&button == m_priceBtn) {
        return;
    }
    setPriceBorder(button, true);
    // m_priceBtn is null after typing has started, so there may be no old border to clear.
    if (m_priceBtn) {
        setPriceBorder(*m_priceBtn, false);
    }
    m_priceBtn = &button;
    // Tags map back to kPrices; at() throws std::out_of_range if a tag lies outside the grid.
    m_money = kPrices.at(static_cast<std::size_t>(button.tag() - kFirstPriceTag));
}

void DVSuPtbVC::textFieldDidBeginEditing(TextField&) {
    // Starting to type un-chooses the price, which is what makes doPay read the typed text
    // instead.
    if (m_priceBtn) {
        setPriceBorder(*m_priceBtn, false);
        m_priceBtn = nullptr;
    }
}

bool DVSuPtbVC::textFieldShouldReturn(TextField& field) {
    field.resignFirstResponder();
    return true;
}

void DVSuPtbVC::payTypeBtnClick(Control& sender) {
    auto& button = dynamic_cast<Button&>(sender);
    // Re-tapping the chosen payment row is a no-op. Otherwise the selected state and check images
    // swap, and m_nowBtn follows. After initUI, m_nowBtn is never null.
    if (&button == m_nowBtn) {
        return;
    }
    button.setSelected(true);
    m_nowBtn->setSelected(false);
    const bool app = &button == m_alipayBtn.get();
    const ImagePtr chosen = UIImageDVColor::sdkImageNamed("dvx_pay_btnSelectedBg.png");
    const ImagePtr other = UIImageDVColor::sdkImageNamed("dvx_pay_btnNormalBg.png");
    m_alipayIcon->setImage(app ? chosen : other);
    m_wxIcon->setImage(app ? other : chosen);
    m_nowBtn = &button;
}

void DVSuPtbVC::doPay(Control&) {
    // Ending editing first means the typed text is final before it is read.
    view().endEditing();
    if (m_priceBtn) {
        m_money = kPrices.at(static_cast<std::size_t>(m_priceBtn->tag() - kFirstPriceTag));
    } else {
        // Read as typed: a float would turn 9.99 into "10.0".
        std::optional<std::string> typed = DVTopUpAmount::fromTyped(m_priceF->text());
        if (!typed) {
            // An unreadable amount is only toasted: no progress indicator and no request.
            toast(kInvalidAmountText);
            return;
        }
        m_money = *typed;
    }
    // The indicator stays up until a success path or refused() hides it.
    ProgressHUD::show(view());
    if (m_nowBtn == m_alipayBtn.get()) {
        payInProviderApp();
    } else {
        payOnWebPage();
    }
}

std::function<void(const Value&)> DVSuPtbVC::refused() {
    // Captures only a weak pointer; if the page is gone, the failure is dropped silently.
    return [weak = weakSelf()](const Value& message) {
        if (std::shared_ptr<DVSuPtbVC> self = weak.lock()) {
            ProgressHUD::hideFor(self->view());
            self->toast(dvValueText(message));
        }
    };
}

void DVSuPtbVC::payInProviderApp() {
    std::weak_ptr<DVSuPtbVC> weak = weakSelf();
    // The order is requested with the amount as text. The signed info then goes to DVPayPlug, and
    // the plug's reported status decides whether the balance is refetched.
    DVPayAPI::doBuyPtbByAlipayWithMoney(
        Value(m_money),
        [weak, refused = refused()](const AlipayInfo& info) {
            std::shared_ptr<DVSuPtbVC> self = weak.lock();
            if (!self) {
                return;
            }
            // An accepted order without its signed text has nothing to hand to the provider.
            if (!info.signStr.isString() || info.signStr.string().empty()) {
                refused(Value(DVReply::kServerErrorText));
                return;
            }
            ProgressHUD::hideFor(self->view());
            DVPayPlug& plug = DVPayPlug::sharedInstance();
            plug.setPayWay(0);
            plug.setAlipayInfo(info);
            plug.doPay([weak](std::uint64_t, const std::string& status, const std::optional<DVPayError>&) {
                std::shared_ptr<DVSuPtbVC> self = weak.lock();
                if (!self) {
                    return;
                }
                // Every status is shown, whatever it is; only kPaidStatus leads to a balance
                // refetch.
                self->toast(status);
                if (status == kPaidStatus) {
                    self->paySuccess();
                }
            });
        },
        refused());
}

void DVSuPtbVC::payOnWebPage() {
    std::weak_ptr<DVSuPtbVC> weak = weakSelf();
    DVPayAPI::doBuyPtbByWxWithMoney(
        Value(m_money),
        [weak](const NotifyServer& server) {
            std::shared_ptr<DVSuPtbVC> self = weak.lock();
            if (!self) {
                return;
            }
            // Without a navigation controller the indicator is hidden, but no page is shown.
            ProgressHUD::hideFor(self->view());
            NavigationController* navigation = self->navigationController();
            if (!navigation) {
                return;
            }
            auto page = std::make_shared<DVWebPayVC>();
            page->setUrl(dvValueText(server.url));
            page->setIsGFWXH5(true);
            page->setTitle("微信支付");
            page->setWebViewCallBack([weak](DVWebPayVC& left) {
                std::shared_ptr<DVSuPtbVC> self = weak.lock();
                if (!self) {
                    return;
                }
                // The page tells more than once when left twice; it pops only while on top.
                if (NavigationController* navigation = self->navigationController();
                    navigation && navigation->topViewController() == &left) {
                    navigation->popViewController(true);
                }
                // Leaving the web page always triggers a refetch, whether or not the payment went
                // through, since the page does not say.
                self->paySuccess();
            });
            navigation->pushViewController(page, true);
        },
        refused());
}

void DVSuPtbVC::paySuccess() {
    std::weak_ptr<DVSuPtbVC> weak = weakSelf();
    // The refetch is queued on the view's main loop rather than run inline; it is skipped if the
    // page is gone by then.
    DVMainQueue::loopFor(view()).post([weak] {
        if (std::shared_ptr<DVSuPtbVC> self = weak.lock()) {
            self->doCheckPtb();
        }
    });
}

void DVSuPtbVC::doCheckPtb() {
    std::shared_ptr<ShareVale> session = ShareVale::sharedInstance();
    // The request carries the app id under "z" and the user name under "b".
    Value request = Value::dictionary({});
    request.set("z", session->appID());
    request.set("b", session->userName());
    std::weak_ptr<DVSuPtbVC> weak = weakSelf();
    NetWorkManager::sharedInstance().PostCouponURL(
        DVPath::kCoinBalance, request,
        [weak](const Value& reply) {
            std::shared_ptr<DVSuPtbVC> self = weak.lock();
            // Success is read from the reply's "z" key; a failed reply or transport error leaves
            // the shown balance unchanged.
            if (!self || !DVReply::isSuccess(reply, "z")) {
                return;
            }
            // A balance of another type is dropped as a lost reply is: the old balance stays.
            const auto read = DVReply::readSuccess(
                reply, [](const oskit::ValueReader& members) { return members.text("b").value_or(""); });
            if (!read) {
                return;
            }
            const std::string balance = *read;
            self->m_ptbL->setText(balance);
            if (self->m_doRefreshBlock) {
                // The same balance text also goes to m_doRefreshBlock when one is set, so the
                // block's owner can mirror it.
                self->m_doRefreshBlock(balance);
            }
        },
        [](const oskit::net::HttpError&) {});
}

void DVSuPtbVC::toast(const std::string& text) {
    // Messages show over this page's view.
    QZNMessage::showMessage(text, view());
}
