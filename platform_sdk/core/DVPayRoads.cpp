// The payment centre's five roads to a result, the result notice and the web payment's poll.
#include <cstdio>

#include "oskit/app/UrlOpener.h"
#include "oskit/foundation/Log.h"
#include "oskit/ui/InterfaceRegistry.h"
#include "oskit/ui/NavigationController.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVPayAPI.h"
#include "platform_sdk/core/DVPayMoney.h"
#include "platform_sdk/core/DVPayPlug.h"
#include "platform_sdk/core/DVPayStyle.h"
#include "platform_sdk/core/DVPayVC.h"
#include "platform_sdk/core/DVReply.h"
#include "platform_sdk/core/DVRequest.h"
#include "platform_sdk/core/DVWebPayVC.h"
#include "platform_sdk/core/QZNMessage.h"
#include "platform_sdk/core/QZNWindowManager.h"
#include "platform_sdk/core/URLEncode.h"

using namespace oskit::ui;
using oskit::Value;

namespace {

// A reply value as a message text ("" when the server sent none).
std::string messageText(const Value& message) {
    // Absent and null give ""; any other value gives its description, so the number 5 reads "5".
    return message.isAbsent() || message.isNull() ? std::string() : message.description();
}

}  // namespace

void DVPayVC::doPay() {
    // Each style picks a route. The two provider-app styles differ only in the order path, as do
    // the two web-page styles; any other style does nothing.
    switch (m_payStyle) {
        case DVPayStyle::kCoins:
            goToPtbPay();
            break;
        case DVPayStyle::kVouchers:
            goToDjqPay();
            break;
        case DVPayStyle::kStarCoins:
            goToXinPay();
            break;
        case DVPayStyle::kProviderApp:
            goToAlipayAppPayWithUrl(DVPath::kAppPayOrder);
            break;
        case DVPayStyle::kProviderAppOther:
            goToAlipayAppPayWithUrl(DVPath::kAppPayOtherOrder);
            break;
        case DVPayStyle::kWebPage:
            goToGFWxPayWithUrl(DVPath::kWebPayOrder);
            break;
        case DVPayStyle::kWebPageOther:
            goToGFWxPayWithUrl(DVPath::kWebPayOtherOrder);
            break;
        default:
            break;
    }
}

std::string DVPayVC::subsidyFlag() const {
    return m_billionBtn->isSelected() ? "1" : "0";
}

// Callers pass money and real money already converted to the form their route sends. The discount
// goes as two-digit text of m_finalDiscount, and the rest comes straight from the pending order.
DVOrderFields DVPayVC::orderFields(const std::string& money, const std::string& realMoney) const {
    const DVPendingOrder& order = pendingOrder();
    DVOrderFields fields;
    fields.money = Value(money);
    fields.realMoney = Value(realMoney);
    fields.cid = order.couponId;
    fields.sb = Value(subsidyFlag());
    fields.discount = Value(DVPayMoney::factorForOrder(m_finalDiscount));
    fields.roleId = Value(order.roleId);
    fields.serverId = Value(order.serverId);
    fields.productName = Value(order.productName);
    fields.productDesc = Value(order.productDesc);
    fields.cpExtend = Value(order.cpExtend);
    return fields;
}

std::optional<std::string> DVPayVC::startRequest(bool settledByReply) {
    DVPendingOrder* order = orderNumbered(m_orderSerial);
    // No order for this serial, an answered order, or a request already in flight starts nothing,
    // so repeated taps send one request.
    if (!order || order->answered() || !order->requestInFlight.empty()) {
        return std::nullopt;
    }
    // Disabled while the request is out; the discount answer and the web page's return turn it
    // back on.
    m_payBtn->setEnabled(false);
    // The fresh order number marks the request in flight; every reply must present it to takeReply
    // to count.
    order->requestInFlight = URLEncode::getOrderNumber();
    order->settledByReply = settledByReply;
    return order->requestInFlight;
}

bool DVPayVC::stillPaying() const {
    const DVPendingOrder* order = orderNumbered(m_orderSerial);
    // False once the order is answered or the screen is closed, so late callbacks leave both
    // alone.
    return order && !order->answered() && !m_closed;
}

void DVPayVC::endRefused(std::weak_ptr<DVPayVC> weak, DVPendingOrder& order, const std::string& toast,
                         const std::string& message, const std::string& code) {
    // On the top window: the screen closes under it.
    QZNMessage::showMessage(toast);
    if (std::shared_ptr<DVPayVC> self = weak.lock()) {
        self->closeScreen();
    }
    // The order fails after the screen is closed, with its own message and code.
    order.fail(message, code);
}

// A balance order is settled by its reply, whether or not the screen is still there: paid closes
// the screen, refused ends the order (the player starts a new one from the game).
template <typename Model>
std::function<void(const Model&)> DVPayVC::balancePaid(std::weak_ptr<DVPayVC> weak, std::uint64_t serial,
                                                       std::string number) {
    return [weak, serial, number](const Model& model) {
        DVPendingOrder* order = orderNumbered(serial);
        // The reply must find the order, be taken for this request's number, and find the order
        // unanswered; otherwise it is dropped.
        if (!order || !order->takeReply(number) || order->answered()) {
            return;
        }
        if (std::shared_ptr<DVPayVC> self = weak.lock()) {
            self->closeScreen();
        }
        // Succeeds with the server's message, or "" when none came.
        order->succeed(messageText(model.mesage));
    };
}

DVPayAPI::CodeFailure DVPayVC::balanceRefused(std::weak_ptr<DVPayVC> weak, std::uint64_t serial, std::string number) {
    return [weak, serial, number](const Value& message, const Value& code) {
        DVPendingOrder* order = orderNumbered(serial);
        if (order && order->takeReply(number) && !order->answered()) {
            // The server's message is both the toast and the failure message.
            endRefused(weak, *order, messageText(message), messageText(message), messageText(code));
        }
    };
}

DVPayAPI::MessageFailure DVPayVC::pageRefused(std::weak_ptr<DVPayVC> weak, std::uint64_t serial, std::string number) {
    return [weak, serial, number](const Value& message) {
        DVPendingOrder* order = orderNumbered(serial);
        if (!order || !order->takeReply(number) || order->answered()) {
            return;
        }
        std::shared_ptr<DVPayVC> self = weak.lock();
        // The discounts-paid answer is not a failure: the button comes back and the success notice
        // shows, and the order is settled when that notice closes.
        if (messageText(message) == DVPayAPI::kPaidByDiscounts) {
            if (self) {
                self->m_payBtn->setEnabled(true);
                self->payWithFree();
            }
            return;
        }
        // Any other refusal toasts the server's text but fails the order with a fixed message and
        // kNotSentCode.
        endRefused(weak, *order, messageText(message), "无法通知服务器", kNotSentCode);
    };
}

void DVPayVC::goToPtbPay() {
    std::optional<std::string> number = startRequest(true);
    if (!number) {
        return;
    }
    const DVPendingOrder& order = pendingOrder();
    // The coin order's layout has no order number: its reply is tied to the request in flight.
    DVOrderFields fields =
        orderFields(DVPayMoney::coinsRoundedUp(order.money), DVPayMoney::coinsRoundedUp(order.realMoney));
    fields.orderNumber = Value(*number);
    std::weak_ptr<DVPayVC> weak = weakSelf();
    DVPayAPI::doPtbPayWithMoney(fields, balancePaid<PtbPay>(weak, m_orderSerial, *number),
                                balanceRefused(weak, m_orderSerial, *number));
}

void DVPayVC::goToDjqPay() {
    std::optional<std::string> number = startRequest(true);
    if (!number) {
        return;
    }
    const DVPendingOrder& order = pendingOrder();
    std::weak_ptr<DVPayVC> weak = weakSelf();
    // Vouchers keep the money text but send real money as whole yuan rounded up, so "6.01" goes as
    // "7".
    DVPayAPI::doDjqPayWithMoney(orderFields(order.money, DVPayMoney::yuanRoundedUp(order.realMoney)),
                                balancePaid<DiscountPayWay>(weak, m_orderSerial, *number),
                                balanceRefused(weak, m_orderSerial, *number));
}

void DVPayVC::goToXinPay() {
    std::optional<std::string> number = startRequest(true);
    if (!number) {
        return;
    }
    const DVPendingOrder& order = pendingOrder();
    std::weak_ptr<DVPayVC> weak = weakSelf();
    // Star coins use the voucher conversion and reply model.
    DVPayAPI::doStarsPayWithMoney(orderFields(order.money, DVPayMoney::yuanRoundedUp(order.realMoney)),
                                  balancePaid<DiscountPayWay>(weak, m_orderSerial, *number),
                                  balanceRefused(weak, m_orderSerial, *number));
}

void DVPayVC::goToAlipayAppPayWithUrl(const std::string& path) {
    // Unlike the balance routes, this is recorded as not settled by its reply: the order ends
    // through the notice.
    std::optional<std::string> number = startRequest(false);
    if (!number) {
        return;
    }
    const DVPendingOrder& order = pendingOrder();
    DVOrderFields fields = orderFields(order.money, order.realMoney);
    fields.orderNumber = Value(*number);
    std::weak_ptr<DVPayVC> weak = weakSelf();
    const std::uint64_t serial = m_orderSerial;
    DVPayAPI::MessageFailure refused = pageRefused(weak, serial, *number);
    DVPayAPI::doAlipayAppPayWithMoney(
        fields, path,
        [weak, serial, number = *number, refused](const AlipayInfo& info) {
            // An accepted order without its signed text has nothing to hand to the provider.
            if (!info.signStr.isString() || info.signStr.string().empty()) {
                // The refusal path runs pageRefused, which itself takes the reply number before
                // acting.
                refused(Value(DVReply::kServerErrorText));
                return;
            }
            DVPendingOrder* pending = orderNumbered(serial);
            // A reply that takeReply refuses for this number stops here.
            if (!pending || !pending->takeReply(number)) {
                return;
            }
            // Left before the order came back: nothing goes to the provider.
            std::shared_ptr<DVPayVC> self = weak.lock();
            if (!self || !self->stillPaying()) {
                return;
            }
            DVPayPlug& plug = DVPayPlug::sharedInstance();
            // Order matters: doPay starts Alipay only when the pay way is 0, and Alipay reads the
            // signed text from alipayInfo, so both are set first.
            plug.setAlipayInfo(info);
            plug.setPayWay(0);
            plug.doPay(
                [weak](std::uint64_t, const std::string& status, const std::optional<DVPayError>& error) {
                    std::shared_ptr<DVPayVC> self = weak.lock();
                    // The provider's status text is both the label and what closing the notice
                    // reports.
                    if (self && self->stillPaying()) {
                        self->showNotice(status, status, error);
                    }
                });
        },
        refused);
}

void DVPayVC::goToGFWxPayWithUrl(const std::string& path) {
    std::optional<std::string> number = startRequest(false);
    if (!number) {
        return;
    }
    const DVPendingOrder& order = pendingOrder();
    DVOrderFields fields = orderFields(order.money, order.realMoney);
    fields.orderNumber = Value(*number);
    std::weak_ptr<DVPayVC> weak = weakSelf();
    const std::uint64_t serial = m_orderSerial;
    DVPayAPI::doWxPayWithMoney(
        fields, path,
        [weak, serial, number = *number](const NotifyServer& server) {
            DVPendingOrder* pending = orderNumbered(serial);
            if (!pending || !pending->takeReply(number)) {
                return;
            }
            std::shared_ptr<DVPayVC> self = weak.lock();
            // The web page needs a navigation controller to be pushed onto.
            if (!self || !self->stillPaying() || !self->navigationController()) {
                return;
            }
            auto page = std::make_shared<DVWebPayVC>();
            // The server's "c" value as text, or "" when absent.
            page->setUrl(messageText(server.url));
            page->setIsGFWXH5(true);
            page->setTitle("微信支付");
            page->setWebViewCallBack([weak](DVWebPayVC&) {
                std::shared_ptr<DVPayVC> self = weak.lock();
                if (!self || !self->stillPaying()) {
                    return;
                }
                self->m_payBtn->setEnabled(true);
                // Whatever is still above the pay screen is popped once.
                if (NavigationController* navigation = self->navigationController();
                    navigation && navigation->topViewController() != self.get()) {
                    navigation->popViewController(true);
                }
                // Until the poll confirms the payment, closing the notice reports a failure.
                DVPayError error;
                error.domain = "支付失败";
                error.code = 1;
                self->showNotice("支付中...", "支付失败", error);
                // The poll may later clear the error and show success.
                self->loadTimer();
            });
            self->navigationController()->pushViewController(page, true);
        },
        pageRefused(weak, serial, *number));
}

void DVPayVC::payWithFree() {
    // No error is set, so closing this notice succeeds the order.
    showNotice("支付成功", "支付成功", std::nullopt);
}

void DVPayVC::showNotice(const std::string& statusText, const std::string& payStatus,
                         std::optional<DVPayError> error) {
    DVPayNoticeView& notice = noticeView();
    notice.statusL().setText(statusText);
    notice.setPayStatus(payStatus);
    notice.setPayError(std::move(error));
    View& cover = coverView();
    // Added once: a second result reuses the notice already on the cover.
    if (notice.superview() != &cover) {
        cover.addSubview(m_noticeView);
    }
    // Without a top window the cover is not shown. The cover is sized and the card centred only
    // when it moves to a window.
    if (Window* top = QZNWindowManager::topWindow(); top && cover.superview() != top) {
        cover.setFrame(top->bounds());
        m_noticeView->setCenter({top->bounds().size.width / 2, top->bounds().size.height / 2});
        top->addSubview(m_coverView);
    }
}

View& DVPayVC::coverView() {
    if (!m_coverView) {
        // Made on first use with the screen view's frame and dimmed with 20% black; showNotice
        // resizes it to the window.
        m_coverView = std::make_shared<View>(view().frame());
        m_coverView->setBackgroundColor(Color(0, 0, 0, 0.2));
    }
    return *m_coverView;
}

DVPayNoticeView& DVPayVC::noticeView() {
    if (m_noticeView) {
        return *m_noticeView;
    }
    // A view registered under the nib name is preferred; anything else falls back to the card
    // built in code.
    auto made = std::dynamic_pointer_cast<DVPayNoticeView>(
        InterfaceRegistry::shared().loadView(DVPayNoticeView::kNibName));
    m_noticeView = made ? made : std::make_shared<DVPayNoticeView>();
    // Centred on the screen view; showNotice recentres it on the window.
    m_noticeView->setCenter({view().bounds().size.width / 2, view().bounds().size.height / 2});
    std::weak_ptr<DVPayVC> weak = weakSelf();
    // Both buttons close the screen and hand the outcome to the caller (once: the order's first
    // result stands).
    auto close = [weak, serial = m_orderSerial](const std::optional<DVPayError>& error, const std::string& status) {
        if (std::shared_ptr<DVPayVC> self = weak.lock()) {
            if (self->m_coverView) {
                self->m_coverView->removeFromSuperview();
            }
            self->closeScreen();
        }
        if (DVPendingOrder* order = DVPayVC::orderNumbered(serial)) {
            if (error) {
                order->fail(status, "1");
            } else {
                order->succeed(status);
            }
        }
    };
    m_noticeView->setGoToGameBlock(close);
    m_noticeView->setGoToApplyBlock([close](const std::optional<DVPayError>& error,
                                            const std::string& status) {
        close(error, status);
        // After closing, the rebate page opens in the box app when its scheme can be opened, or
        // else in the web page with the channel id as "ag".
        const std::string box = DVEndpoints::boxAppScheme() + DVEndpoints::fanliURL();
        oskit::UrlOpener& opener = oskit::UrlOpener::shared();
        if (opener.canOpenURL(box)) {
            opener.openURL(box);
        } else {
            opener.openURL(DVEndpoints::boxPage() + "?ag=" + DVRequest::store()->chanelid().description());
        }
    });
    return *m_noticeView;
}

void DVPayVC::loadTimer() {
    // Any earlier timer is stopped first, so only one poll runs, and the count starts over.
    pause();
    m_pollsLeft = kPollCount;
    std::weak_ptr<DVPayVC> weak = weakSelf();
    // The tick holds the screen only weakly and does nothing once it is gone.
    m_timer = oskit::Timer::scheduled(
        loop(), kPollInterval, true,
        [weak](oskit::Timer&) {
            if (std::shared_ptr<DVPayVC> self = weak.lock()) {
                self->pollOnce();
            }
        },
        true);
}

void DVPayVC::pollOnce() {
    // Requests are counted as sent, so kPollCount + 1 go out: with 3, ticks send at 3, 2, 1 and 0,
    // and the fifth tick stops.
    if (m_pollsLeft < 0) {
        pause();
        // The poll gave up: the notice says what closing it reports instead of "paying" for good.
        if (m_noticeView && m_noticeView->payError()) {
            m_noticeView->statusL().setText(m_noticeView->payStatus());
        }
        return;
    }
    Value request = Value::dictionary({});
    request.set("z", DVRequest::store()->userName());
    std::weak_ptr<DVPayVC> weak = weakSelf();
    DVRequest::postEncoded(
        DVPath::kWebPayResult, request,
        [weak](const Value& reply) {
            std::shared_ptr<DVPayVC> self = weak.lock();
            // A reply that is not success under "z" is ignored; the next tick asks again.
            if (!self || !DVReply::isSuccess(reply, "z")) {
                return;
            }
            DVPayNoticeView& notice = self->noticeView();
            // Clearing the error makes closing the notice succeed the order; the poll stops.
            notice.setPayError(std::nullopt);
            notice.setPayStatus("支付成功");
            notice.statusL().setText("支付成功");
            self->pause();
        },
        [](const oskit::net::HttpError& error) {
            // Transport errors are only logged.
            oskit::nsLog("支付结果查询失败: %s", error.description.c_str());
        });
    --m_pollsLeft;
}

void DVPayVC::pause() {
    // Does nothing when no timer runs, so it can be called before any poll.
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
}
