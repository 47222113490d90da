/*
 * Runs the payment centre screen for a single pending order, which a function-local static
 * DVPendingOrder holds for the whole process. loadToPayVCWithroleid resets that order, stamps it
 * with a new serial, checks the amount and presents the screen; the screen keeps the serial, so
 * closing or destroying it touches only its own order. On load the screen posts the pay-ways
 * request, and applyPayWays checks the reply and stores the rows, balances and discount factors.
 * On a later run-loop turn it selects the first row and may switch the subsidy on. Selecting a
 * row, toggling the subsidy or choosing a coupon each recompute order.realMoney from
 * moneyAfterCoupon and the final discount, then showPrices redraws the header.
 */
#include "platform_sdk/core/DVPayVC.h"

#include <cairo.h>

#include <cstdio>

#include "oskit/foundation/Log.h"
#include "oskit/ui/InterfaceRegistry.h"
#include "oskit/ui/LayoutCallbackView.h"
#include "oskit/ui/ProgressHUD.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/DVBaseNav.h"
#include "platform_sdk/core/DVCouponsVC.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVPayCell.h"
#include "platform_sdk/core/DVPayMoney.h"
#include "platform_sdk/core/DVPayStyle.h"
#include "platform_sdk/core/DVReply.h"
#include "platform_sdk/core/DVRequest.h"
#include "platform_sdk/core/LogSummary.h"
#include "platform_sdk/core/QZNHelperBtn.h"
#include "platform_sdk/core/QZNMessage.h"
#include "platform_sdk/core/QZNWindowManager.h"
#include "platform_sdk/core/UIButtonFillColor.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageDVColor.h"
#include "platform_sdk/core/URLEncode.h"

using namespace oskit::ui;
using oskit::Value;

namespace {

constexpr const char* kPurple = "#6137E7";
constexpr const char* kGrey = "#969696";
// Heights in points that layoutContent uses to stack the sections from the top down; the subsidy
// strip and pay-way row heights come from the class.
constexpr double kHeaderHeight = 112;
constexpr double kCouponRowHeight = 50;
constexpr double kWayTitleHeight = 40;
constexpr double kPayButtonHeight = 44;
constexpr double kPayButtonMargin = 20;

// The line price: the text struck through.
class StrikeLabel : public Label {
public:
    // Draws the label as usual, then a 1-point line across its vertical middle in the text colour.
    // The line spans the fitted text width, clipped to the bounds, so a 200-wide text in a
    // 150-wide label gets a 150-long line. Empty text gets no line.
    void draw(cairo_t* cairo) override {
        Label::draw(cairo);
        if (text().empty()) {
            return;
        }
        const double width = std::min(sizeThatFits({}).width, bounds().size.width);
        const double y = bounds().size.height / 2;
        cairo_save(cairo);
        cairo_set_source_rgba(cairo, textColor().r, textColor().g, textColor().b, textColor().a);
        cairo_set_line_width(cairo, 1);
        cairo_move_to(cairo, 0, y);
        cairo_line_to(cairo, width, y);
        cairo_stroke(cairo);
        cairo_restore(cairo);
    }
};

// The result is built in a 64-byte buffer, so longer output is cut off by snprintf. The pattern
// must take exactly one double.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// A discount factor of the reply, read in single precision as the screen keeps it. A factor that is
// no discount (none, not a number, 0 or less, above 1) counts as none: a reply missing it must not
// price the order at nothing.
double discountFactor(const Value& value) {
    // The value is narrowed to float before its type is checked. A factor the reply does hold
    // therefore keeps float precision, e.g. 0.8 becomes the float nearest 0.8. NaN fails the range
    // test below and so reads as 1, as do 0, -0.5 and 1.2.
    const double factor = static_cast<float>(value.doubleValue());
    if (!value.isNumber() && !value.isString()) {
        return 1;
    }
    if (!(factor > 0 && factor <= 1)) {
        oskit::nsLogDebug("A discount factor that is no discount is read as none");
        return 1;
    }
    return factor;
}

// A balance row's text: whole units of the exact amount, or a word that it is unavailable when the
// reply gave no amount (the server still decides what a payment takes).
std::string balanceText(const std::optional<std::int64_t>& micros, const char* unit) {
    // With no amount the row shows the unavailable word instead of a number; the wrapping brackets
    // are the same in both cases.
    return "（余额:" + (micros ? DVPayMoney::wholeRounded(*micros) + unit : std::string("暂不可用")) + "）";
}

// Creates a label with the system font, bold if asked, and the colour given as a hex string.
std::shared_ptr<Label> makeLabel(double size, const char* colour, bool bold = false) {
    auto label = std::make_shared<Label>();
    label->setFont(bold ? Font::boldSystem(size) : Font::system(size));
    label->setTextColor(UIColorDVHex::colorWithHexString(colour));
    return label;
}

}  // namespace

// Created on the first call and shared by every screen, request callback and opening for the rest
// of the process; there is never more than one order.
DVPendingOrder& DVPayVC::pendingOrder() {
    static DVPendingOrder order;
    return order;
}

// Serials come from a pre-incremented counter that starts at 0, so 0 is never issued and means the
// screen has no order. Any other mismatch means a newer opening replaced the order.
DVPendingOrder* DVPayVC::orderNumbered(std::uint64_t serial) {
    if (serial == 0) {
        return nullptr;
    }
    DVPendingOrder& order = pendingOrder();
    if (order.serial != serial) {
        oskit::nsLogDebug("A payment result of an order the payment centre no longer has open is dropped");
        return nullptr;
    }
    return &order;
}

// Runs on every opening, so the pay screen, the coupon screen and the notice view factories are
// registered again each time before instantiation.
void DVPayVC::registerInterfaces() {
    InterfaceRegistry& registry = InterfaceRegistry::shared();
    registry.registerController(kStoryboard, kIdentifier, [] { return std::make_shared<DVPayVC>(); });
    registry.registerController(DVCouponsVC::kStoryboard, DVCouponsVC::kIdentifier,
                                [] { return std::make_shared<DVCouponsVC>(); });
    registry.registerView(DVPayNoticeView::kNibName, [] { return std::make_shared<DVPayNoticeView>(); });
}

std::shared_ptr<DVPayVC> DVPayVC::loadToPayVCWithroleid(
    const std::string& roleId, const std::string& serviceId, const std::string& aliPayMoney,
    const std::string& cpExtend, const std::string& productName, const std::string& productDesc,
    DVPendingOrder::Success success, DVPendingOrder::Failure faild) {
    // The counter behind the serials; the first order gets 1.
    static std::uint64_t openings = 0;
    DVPendingOrder& order = pendingOrder();
    // An order whose screen was destroyed without closing, and which no reply settled, is answered
    // as cancelled here first. Otherwise it would count as still awaiting and refuse this and
    // every later order.
    if (order.awaitsResult() && order.centreGone && !order.settledByReply) {
        order.fail("取消充值", "1");
    }
    // Refused orders leave the shared order untouched; only the caller's own failure callback
    // hears of it, with the requested amount.
    if (order.awaitsResult()) {
        // The open centre keeps showing and paying its own order; this one ends here.
        oskit::nsLog("An order that came while the payment centre pays another is refused");
        if (faild) {
            faild(kBusyMessage, kNotSentCode, aliPayMoney);
        }
        return nullptr;
    }
    // Resetting drops every field of the previous order, including its callbacks and coupon,
    // before the new one is filled in.
    order = DVPendingOrder();
    order.serial = ++openings;
    order.roleId = roleId;
    order.serverId = serviceId;
    // All three amounts start as the requested money; row selection, subsidy and coupons lower
    // realMoney later.
    order.money = aliPayMoney;
    order.moneyAfterCoupon = aliPayMoney;
    order.realMoney = aliPayMoney;
    order.cpExtend = cpExtend;
    order.productName = productName;
    order.productDesc = productDesc;
    order.success = std::move(success);
    // The callbacks are stored before validation so that each failure below reaches the caller
    // through order.fail.
    order.failure = std::move(faild);
    // Beyond the digits-and-points check, an amount the money arithmetic cannot read exactly
    // (more than 6 decimals, beyond 10^12 yuan) is refused the same way.
    if (!URLEncode::isNumber(aliPayMoney) || !DVPayMoney::micros(aliPayMoney)) {
        QZNMessage::showMessage(std::string(kBadAmountMessage));
        order.fail(kBadAmountMessage, kNotSentCode);
        return nullptr;
    }
    registerInterfaces();
    // The cast yields null if the registry returns some other controller type; the check below
    // treats that like a missing window.
    auto screen = std::dynamic_pointer_cast<DVPayVC>(
        InterfaceRegistry::shared().instantiateController(kStoryboard, kIdentifier));
    Window* window = QZNWindowManager::topWindow();
    if (!screen || !window || !window->rootViewController()) {
        oskit::nsLog("The payment centre has no window to open in");
        order.fail(DVReply::kServerErrorText, kNotSentCode);
        return nullptr;
    }
    // The serial links this screen to the order, so closeScreen, popAction and the destructor act
    // only while this order is still the open one.
    screen->m_orderSerial = order.serial;
    auto navigation = std::make_shared<DVBaseNav>(screen);
    navigation->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    // A root that shows another screen already (the user centre, an overlay) presents nothing: the
    // order ends now rather than wait, unseen, for a centre that never came.
    if (!window->rootViewController()->present(navigation, true)) {
        oskit::nsLog("The payment centre cannot open over the screen the game's window shows");
        // The order is already failed here, so the screen counts as closed and its destructor will
        // not mark the order as abandoned.
        screen->m_closed = true;
        order.fail(DVReply::kServerErrorText, kNotSentCode);
        return nullptr;
    }
    // The floating helper button stays hidden while the centre is open; closeScreen shows it again
    // unless the session hides it.
    QZNHelperBtn::hide();
    return screen;
}

DVPayVC::~DVPayVC() {
    // Stopping the timer keeps it from firing into a destroyed screen.
    if (m_timer) {
        m_timer->invalidate();
    }
    // Gone without being closed (its window went away, or the app is ending): nothing is called from
    // here; the next opening answers the order as cancelled, so it cannot hold up later orders.
    if (!m_closed && m_orderSerial != 0 && pendingOrder().serial == m_orderSerial) {
        pendingOrder().centreGone = true;
    }
}

// Needs the screen to be owned by a shared_ptr, which holds for screens made by the registered
// factory. Callbacks capture the weak pointer, so a closed screen is not kept alive and they do
// nothing once it is gone.
std::weak_ptr<DVPayVC> DVPayVC::weakSelf() {
    return std::static_pointer_cast<DVPayVC>(shared_from_this());
}

// Uses the run loop of the window showing the view, or the main loop when the view is not loaded
// or not in a window.
oskit::RunLoop& DVPayVC::loop() {
    Window* window = isViewLoaded() ? view().window() : nullptr;
    return window ? window->runLoop() : oskit::RunLoop::main();
}

// The order of steps matters: the views exist before the layout hook and initUI use them, and the
// factors are reset to 1 before initUI, so the first prices shown are undiscounted until the pay
// ways arrive.
void DVPayVC::viewDidLoad() {
    DVBaseVC::viewDidLoad();
    m_dataSource = Value(oskit::ValueArray());
    SetBarTitleViewWithTitle("充值中心", UIImageDVColor::sdkImageNamed("dvx_pay_titleIcon"));
    view().setBackgroundColor(Color(250 / 255.0, 250 / 255.0, 250 / 255.0, 1));
    buildViews();
    // A window resized or turned while the screen is open: the rows span it and the pay button
    // stays on it.
    if (auto* root = dynamic_cast<LayoutCallbackView*>(&view())) {
        // The hook captures a weak pointer, because the view holding a strong one would keep its
        // own controller alive.
        root->onLayout = [weak = weakSelf()] {
            if (std::shared_ptr<DVPayVC> self = weak.lock()) {
                self->layoutContent();
            }
        };
    }
    m_discount = 1;
    m_billionDiscount = 1;
    m_finalDiscount = 1;
    initUI();
    loadData();
}

// Builds every subview once and gives them their first frames. Button targets are bound to the raw
// controller, which owns the buttons through its views.
void DVPayVC::buildViews() {
    m_headerView = std::make_shared<View>();
    m_headerView->setBackgroundColor(Color::white());
    m_productNameL = makeLabel(16, "#333333", true);
    m_amountL = makeLabel(14, "#666666");
    m_amountL->setTextAlignment(TextAlignment::Right);
    m_realMoneyL = makeLabel(26, kPurple, true);
    m_discountL = makeLabel(13, "#FF6B3D");
    auto strike = std::make_shared<StrikeLabel>();
    strike->setFont(Font::system(13));
    strike->setTextColor(UIColorDVHex::colorWithHexString("#999999"));
    // The struck-through label holds the line price; showPrices leaves it empty when nothing is
    // taken off.
    m_moneyL = strike;
    for (const auto& label :
         std::initializer_list<ViewPtr>{m_productNameL, m_amountL, m_realMoneyL, m_discountL, m_moneyL}) {
        m_headerView->addSubview(label);
    }

    m_billionView = std::make_shared<View>();
    m_billionView->setBackgroundColor(UIColorDVHex::colorWithHexString("#FFF4EE"));
    m_billionView->setClipsToBounds(true);
    m_billionBtn = std::make_shared<Button>();
    m_billionBtn->setTitle("○ 百亿补贴");
    // The subsidy's on/off state is the button's selected state; each title marks one state.
    m_billionBtn->setTitle("● 百亿补贴", Selected);
    m_billionBtn->setTitleColor(UIColorDVHex::colorWithHexString("#FF4D2D"));
    m_billionBtn->setFont(Font::boldSystem(14));
    m_billionBtn->addTarget(this, &DVPayVC::doBillionBtnClick, TouchUpInside);
    m_billionShowL = makeLabel(13, "#FF4D2D");
    m_billionView->addSubview(m_billionBtn);
    m_billionView->addSubview(m_billionShowL);

    m_couponView = std::make_shared<View>();
    m_couponView->setBackgroundColor(Color::white());
    m_couponTitleL = makeLabel(15, "#333333");
    m_couponTitleL->setText("抵扣券");
    m_couponBtn = std::make_shared<Button>();
    m_couponBtn->setTitle("选择抵扣券");
    m_couponBtn->setTitleColor(UIColorDVHex::colorWithHexString(kPurple));
    m_couponBtn->setFont(Font::system(14));
    m_couponBtn->addTarget(this, &DVPayVC::goToCoupons, TouchUpInside);
    m_couponView->addSubview(m_couponTitleL);
    m_couponView->addSubview(m_couponBtn);

    m_wayTitleL = makeLabel(13, "#999999");
    m_wayTitleL->setText("选择支付方式");

    m_tableView = std::make_shared<TableView>();
    m_tableView->setRowHeight(kRowHeight);
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_tableView->registerClass<DVPayCell>(DVPayCell::kIdentifier);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);

    m_payBtn = std::make_shared<Button>();
    m_payBtn->setTitle("立即支付");
    m_payBtn->setTitleColor(Color::white());
    m_payBtn->setFont(Font::boldSystem(17));
    // The pay button's fill depends on its state, with a lighter colour when disabled.
    UIButtonFillColor::setBackgroundColor(*m_payBtn, UIColorDVHex::colorWithHexString(kPurple), Normal);
    UIButtonFillColor::setBackgroundColor(*m_payBtn, UIColorDVHex::colorWithHexString("#B9A9F3"), Disabled);
    m_payBtn->setCornerRadius(22);
    m_payBtn->setClipsToBounds(true);
    // The cast picks the doPay overload that takes a Control, which is the one a target-action
    // needs.
    m_payBtn->addTarget(this, static_cast<void (DVPayVC::*)(Control&)>(&DVPayVC::doPay), TouchUpInside);

    for (const auto& part : std::initializer_list<ViewPtr>{m_headerView, m_billionView, m_couponView,
                                                           m_wayTitleL, m_tableView, m_payBtn}) {
        view().addSubview(part);
    }
    layoutContent();
}

// The storyboard's layout, as a phone shows it: the order card, the subsidy strip (0 high unless
// offered), the coupon row, the pay ways, the pay button.
void DVPayVC::layoutContent() {
    // Worked example at width 375 with the amount fitting in 120: the product name gets
    // 375-40-120=215 and the amount starts at x=240. With the strip hidden the coupon row sits at
    // 10+112+0+10=132, the way title at 182 and the ways at 222.
    const double width = view().bounds().size.width;
    double y = 10;
    m_headerView->setFrame(Rect(0, y, width, kHeaderHeight));
    const double amountWidth = std::min(m_amountL->sizeThatFits({}).width, width / 2);
    m_productNameL->setFrame(Rect(15, 14, width - 40 - amountWidth, 22));
    m_amountL->setFrame(Rect(width - 15 - amountWidth, 14, amountWidth, 22));
    const double realWidth = std::min(m_realMoneyL->sizeThatFits({}).width, width / 2);
    m_realMoneyL->setFrame(Rect(15, 44, realWidth, 36));
    // The discount text starts 6 points right of the real price and takes the rest of the row.
    m_discountL->setFrame(Rect(15 + realWidth + 6, 50, width - realWidth - 36, 28));
    m_moneyL->setFrame(Rect(15, 82, width - 30, 20));
    y += kHeaderHeight;
    m_billionView->setFrame(Rect(0, y, width, m_billionViewH));
    m_billionBtn->setFrame(Rect(15, 0, 120, kBillionStripHeight));
    m_billionShowL->setFrame(Rect(width - 115, 0, 100, kBillionStripHeight));
    m_billionShowL->setTextAlignment(TextAlignment::Right);
    y += m_billionViewH + 10;
    m_couponView->setFrame(Rect(0, y, width, kCouponRowHeight));
    m_couponTitleL->setFrame(Rect(15, 0, 100, kCouponRowHeight));
    m_couponBtn->setFrame(Rect(width - 175, 0, 160, kCouponRowHeight));
    y += kCouponRowHeight;
    m_wayTitleL->setFrame(Rect(15, y, width - 30, kWayTitleHeight));
    y += kWayTitleHeight;
    // The pay button follows the ways, but stays on a short screen: the ways scroll there.
    const double height = view().bounds().size.height;
    double payY = y + m_tableViewH + 30;
    // A zero height, before the view has been sized, skips the check and leaves the button below
    // the ways.
    if (height > 0 && payY + kPayButtonHeight + kPayButtonMargin > height) {
        // On a short screen the button sits 64 points above the bottom, but never so high that
        // less than one row and a 10-point gap remain above it. The table then shrinks to the
        // space left and scrolls.
        payY = std::max(y + kRowHeight + 10, height - kPayButtonHeight - kPayButtonMargin);
    }
    m_tableView->setFrame(Rect(0, y, width, std::min(m_tableViewH, std::max(0.0, payY - 10 - y))));
    m_payBtn->setFrame(Rect(20, payY, width - 40, kPayButtonHeight));
}

void DVPayVC::viewWillAppear(bool animated) {
    DVBaseVC::viewWillAppear(animated);
    layoutContent();
}

// Prices the whole order with the base discount alone, ignoring coupon and subsidy. It runs once
// with factor 1 at load and again after the pay ways arrive, before any row is selected.
void DVPayVC::initUI() {
    DVPendingOrder& order = pendingOrder();
    m_productNameL->setText(order.productName);
    m_amountL->setText("订单金额：" + DVPayMoney::yuanText(order.money) + "元");
    order.realMoney = DVPayMoney::timesFloorZero(order.money, m_discount);
    showPrices(DVPayMoney::yuanText(order.money) + "元", DVPayMoney::yuanText(order.realMoney) + "元",
               m_discount);
}

void DVPayVC::showPrices(const std::string& linePrice, const std::string& realPrice, double factor) {
    const DVPendingOrder& order = pendingOrder();
    // Nothing taken off: no struck-through price equal to the price, no "10.0折".
    const bool reduced = DVPayMoney::micros(order.realMoney) != DVPayMoney::micros(order.money);
    setLinePrice(reduced ? linePrice : std::string());
    m_realMoneyL->setText(realPrice);
    // Only a factor of exactly 1 leaves the discount text empty.
    m_discountL->setText(factor != 1 ? DVPayMoney::discountLabel(factor) : std::string());
    layoutContent();
}

void DVPayVC::setLinePrice(const std::string& text) {
    m_moneyL->setText(text);
}

// The HUD and m_loadingPayWays stay set until one of the two callbacks runs. Either callback
// clears them only if the screen still exists.
void DVPayVC::loadData() {
    ProgressHUD::show(view());
    m_loadingPayWays = true;
    std::shared_ptr<ShareVale> session = DVRequest::store();
    Value request = Value::dictionary({});
    request.set("zz", session->userName());
    request.set("z", session->appID());
    request.set("b", session->gameID());
    request.set("bb", session->chanelid());
    std::weak_ptr<DVPayVC> weak = weakSelf();
    DVRequest::postEncoded(
        DVPath::kPayWays, request,
        [weak](const Value& reply) {
            oskit::nsLogText("结果 = " + logSummary(reply));
            if (std::shared_ptr<DVPayVC> self = weak.lock()) {
                ProgressHUD::hideFor(self->view());
                self->m_loadingPayWays = false;
                self->applyPayWays(reply);
            }
        },
        [weak](const oskit::net::HttpError&) {
            if (std::shared_ptr<DVPayVC> self = weak.lock()) {
                ProgressHUD::hideFor(self->view());
                self->m_loadingPayWays = false;
                QZNMessage::showMessage(std::string(DVReply::kServerErrorText), self->view());
            }
        });
}

// A failing code shows the reply's message if it is a string, or no text otherwise. A success code
// still has to pass the member check below before anything is stored.
void DVPayVC::applyPayWays(const Value& reply) {
    if (!DVReply::isSuccess(reply, "code")) {
        QZNMessage::showMessage(
            reply["msg"].isString() ? std::optional<std::string>(reply["msg"].string()) : std::nullopt,
            view());
        return;
    }
    // The list and every member the screen reads, each of its type: a reply with any of them of
    // another type is as unusable as one without a list.
    struct PayWays {
        Value djq, ttb, starcoin, discount, billionDiscount;
        bool coupon, billion;
    };
    const std::optional<PayWays> ways = DVReply::readSuccess(reply, [](const oskit::ValueReader& members) {
        const auto rows = members.objects("data");
        if (!rows) {
            members.refuse("the reply has no list of pay ways");
        }
        // When the list is missing, the loop runs over an empty list instead of reading a missing
        // one.
        for (const oskit::ValueReader& way : rows.value_or(std::vector<oskit::ValueReader>())) {
            way.wholeNumber("z");
            way.text("b");
            way.boolean("c");
        }
        return PayWays{members.numberValue("djq"),
                       members.numberValue("ttb"),
                       members.numberValue("starcoin"),
                       members.numberValue("discount"),
                       members.numberValue("b_discount"),
                       members.boolean("coupon").value_or(false),
                       members.boolean("billion").value_or(false)};
    });
    if (!ways) {
        QZNMessage::showMessage(std::string("数据格式错误"), view());
        return;
    }
    // Rows, balances and factors are replaced only after the whole reply passed the check, so a
    // malformed reply leaves the previous state in place.
    m_dataSource = reply["data"];
    m_djq = DVPayMoney::shownMicros(ways->djq);
    m_ptb = DVPayMoney::shownMicros(ways->ttb);
    m_xin = DVPayMoney::shownMicros(ways->starcoin);
    m_discount = discountFactor(ways->discount);
    m_billionDiscount = discountFactor(ways->billionDiscount);
    m_isBillionSupportCoupon = ways->coupon;
    const bool billion = ways->billion;
    m_billionViewH = billion ? kBillionStripHeight : 0;
    // For a subsidy factor of 0.8, the float 0.8 gives (1-0.8)*100 of about 19.9999998, which
    // "%.f" rounds to 20, so the strip reads 20%. With no factor given it reads 0%.
    m_billionShowL->setText("优惠" + format("%.f", (1 - m_billionDiscount) * 100) + "%");
    m_tableView->reloadData();
    // The table's full height is rows times the row height; layoutContent, reached through initUI,
    // clips it to the screen.
    m_tableViewH = static_cast<double>(m_dataSource.array().size()) * kRowHeight;
    initUI();
    std::weak_ptr<DVPayVC> weak = weakSelf();
    // Runs on a later turn of the screen's run loop, after this turn's reload and layout. It does
    // nothing if the screen is gone or the list is empty.
    loop().post([weak, billion] {
        std::shared_ptr<DVPayVC> self = weak.lock();
        if (!self || self->m_dataSource.array().empty()) {
            return;
        }
        self->m_selectedIndex = 0;
        self->m_tableView->selectRow(IndexPath{0, 0}, true, TableView::ScrollPosition::None);
        const Value first = self->row(0);
        self->setPayViewWithPayStyle(first["z"].integerValue(), DVReply::status(first, "c") == 1);
        // Offering the subsidy presses its button once; if row 0 does not allow the subsidy, the
        // press only shows the not-supported message.
        if (billion) {
            Control& button = *self->m_billionBtn;
            self->doBillionBtnClick(button);
        }
    });
}

// Negative or out-of-range indexes give an empty Value rather than reading past the list.
Value DVPayVC::row(std::int64_t index) const {
    const auto& rows = m_dataSource.array();
    return index >= 0 && static_cast<std::size_t>(index) < rows.size() ? rows[static_cast<std::size_t>(index)]
                                                                       : Value();
}

bool DVPayVC::selectedRowAllowsBillion() const {
    return DVReply::status(row(m_selectedIndex), "c") == 1;
}

void DVPayVC::setCouponButton(const std::string& title, const char* colour) {
    m_couponBtn->setTitle(title);
    m_couponBtn->setTitleColor(UIColorDVHex::colorWithHexString(colour));
}

// With the subsidy on, the subsidy factor applies, and coupons stay usable only if the reply's
// coupon flag allows them; otherwise any coupon is dropped and the amount goes back to the full
// price. With the subsidy off, the base factor applies and coupons are shown. Coin prices and the
// voucher and star-coin prices are rounded by their own helpers; other styles show the exact
// amount.
void DVPayVC::setPayViewWithPayStyle(std::int64_t style, bool isSupprotBillion) {
    DVPendingOrder& order = pendingOrder();
    m_payStyle = style;
    // A row without subsidy support switches the subsidy off, with a message, before the discount
    // is chosen.
    if (!isSupprotBillion && m_billionBtn->isSelected()) {
        QZNMessage::showMessage(std::string("该支付不支持百亿补贴"), view());
        m_billionBtn->setSelected(false);
    }
    if (m_billionBtn->isSelected()) {
        m_finalDiscount = m_billionDiscount;
        if (m_isBillionSupportCoupon) {
            m_isShowCoupon = true;
        } else {
            m_isShowCoupon = false;
            setCouponButton("不可使用", kGrey);
            order.couponId = Value();
            order.moneyAfterCoupon = order.money;
        }
    } else {
        m_isShowCoupon = true;
        m_finalDiscount = m_discount;
    }
    // The coupon button is reset only when an earlier subsidy choice greyed it out and no coupon
    // is held.
    if (order.couponId.isAbsent() && m_isShowCoupon && m_couponBtn->title(Normal) == "不可使用") {
        setCouponButton("选择抵扣券", kPurple);
    }
    order.realMoney = DVPayMoney::timesFloorZero(order.moneyAfterCoupon, m_finalDiscount);
    if (style == DVPayStyle::kCoins) {
        showPrices(DVPayMoney::coinsRounded(order.money) + "平台币",
                   DVPayMoney::coinsRoundedUp(order.realMoney) + "平台币", m_finalDiscount);
    } else if (style == DVPayStyle::kVouchers || style == DVPayStyle::kStarCoins) {
        showPrices(DVPayMoney::yuanText(order.money) + "元",
                   DVPayMoney::yuanText(DVPayMoney::yuanRoundedUp(order.realMoney)) + "元", m_finalDiscount);
    } else {
        showPrices(DVPayMoney::yuanText(order.money) + "元", DVPayMoney::yuanText(order.realMoney) + "元",
                   m_finalDiscount);
    }
}

// The press is ignored, with a message, on a row without subsidy support; otherwise it flips the
// toggle and reprices that row with support assumed.
void DVPayVC::doBillionBtnClick(Control&) {
    if (!selectedRowAllowsBillion()) {
        QZNMessage::showMessage(std::string("当前支付不支持百亿补贴"), view());
        return;
    }
    m_billionBtn->setSelected(!m_billionBtn->isSelected());
    const Value selected = row(m_selectedIndex);
    setPayViewWithPayStyle(selected["z"].integerValue(), true);
}

void DVPayVC::goToCoupons(Control&) {
    if (!m_isShowCoupon) {
        QZNMessage::showMessage(std::string("百亿补贴不支持抵扣券"), view());
        return;
    }
    // Chooses the same factor setPayViewWithPayStyle would, so a coupon picked next is priced
    // against the discount on show.
    m_finalDiscount =
        m_billionBtn->isSelected() && selectedRowAllowsBillion() ? m_billionDiscount : m_discount;
    auto coupons = std::dynamic_pointer_cast<DVCouponsVC>(InterfaceRegistry::shared().instantiateController(
        DVCouponsVC::kStoryboard, DVCouponsVC::kIdentifier));
    if (!coupons) {
        return;
    }
    // The coupon screen gets the full order amount, not the discounted one.
    coupons->setMoney(pendingOrder().money);
    coupons->setModalPresentationStyle(ModalPresentationStyle::Custom);
    coupons->setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
    std::weak_ptr<DVPayVC> weak = weakSelf();
    coupons->setCouponsBlock([weak](const DVCouponsModel& coupon) {
        if (std::shared_ptr<DVPayVC> self = weak.lock()) {
            self->chooseCoupon(coupon);
        }
    });
    present(coupons, true);
}

// A coupon lacking its amounts changes nothing. The deduction is always taken from the full money,
// not from an earlier coupon's result, so picking again replaces the previous coupon.
void DVPayVC::chooseCoupon(const DVCouponsModel& coupon) {
    if (!coupon.hasAmounts()) {
        return;
    }
    DVPendingOrder& order = pendingOrder();
    order.couponId = coupon.cid;
    setCouponButton("满" + coupon.pay_money.description() + "减" + coupon.coupon_money.description(),
                    kPurple);
    order.moneyAfterCoupon = DVPayMoney::minusFloorZero(order.money, coupon.coupon_money.description());
    order.realMoney = DVPayMoney::timesFloorZero(order.moneyAfterCoupon, m_finalDiscount);
    // Only coin prices get their own rounding here; every other style shows the exact yuan amount.
    if (m_payStyle == DVPayStyle::kCoins) {
        showPrices(DVPayMoney::coinsRounded(order.money) + "平台币",
                   DVPayMoney::coinsRoundedUp(order.realMoney) + "平台币", m_finalDiscount);
    } else {
        showPrices(DVPayMoney::yuanText(order.money) + "元", DVPayMoney::yuanText(order.realMoney) + "元",
                   m_finalDiscount);
    }
}

int DVPayVC::numberOfRows(TableView&, int) {
    return static_cast<int>(m_dataSource.array().size());
}

// Only coin, voucher and star-coin rows get a balance text; other rows keep what setDic gave them.
// The divider is hidden on the last row.
TableViewCellPtr DVPayVC::cellForRow(TableView& tableView, IndexPath indexPath) {
    auto cell =
        std::static_pointer_cast<DVPayCell>(tableView.dequeueReusableCell(DVPayCell::kIdentifier, indexPath));
    const Value rowValues = row(indexPath.row);
    cell->setDic(rowValues);
    switch (rowValues["z"].integerValue()) {
        case DVPayStyle::kCoins:
            cell->moneyL().setText(balanceText(m_ptb, "平台币"));
            break;
        case DVPayStyle::kVouchers:
            cell->moneyL().setText(balanceText(m_djq, "元"));
            break;
        case DVPayStyle::kStarCoins:
            cell->moneyL().setText(balanceText(m_xin, "元"));
            break;
        default:
            break;
    }
    cell->line().setHidden(indexPath.row + 1 == numberOfRows(tableView, 0));
    return cell;
}

// The selected index is stored first, because the subsidy checks read the row at that index.
void DVPayVC::didSelectRow(TableView&, IndexPath indexPath) {
    m_selectedIndex = indexPath.row;
    const Value selected = row(indexPath.row);
    setPayViewWithPayStyle(selected["z"].integerValue(), DVReply::status(selected, "c") == 1);
}

void DVPayVC::popAction() {
    // Left without an outcome (the back button): the game hears a cancelled payment, once. A
    // balance order in flight may have been charged: its reply gives the result.
    DVPendingOrder* order = orderNumbered(m_orderSerial);
    if (order && order->awaitsResult() && !order->settledByReply) {
        order->fail("取消充值", "1");
    }
    closeScreen();
}

// m_closed makes a second call do nothing and tells the destructor the order was handled. Only the
// screen-derived amounts and the coupon are cleared; the order's money and callbacks stay so a
// pending reply can still answer it.
void DVPayVC::closeScreen() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    ProgressHUD::hideFor(view());
    pause();
    if (!DVRequest::store()->isHideSuspend) {
        QZNHelperBtn::show();
    }
    // An order opened since is not this screen's to clear.
    if (DVPendingOrder* order = orderNumbered(m_orderSerial)) {
        order->realMoney.clear();
        order->moneyAfterCoupon.clear();
        order->couponId = Value();
    }
    DVBaseVC::popAction();
}
