// The unlimited-recharge tab: its items and chances, and the one tap game a shop runs (notice,
// count-down of digit pictures, a five-second tap window, the result dialog).

#include <memory>
#include <string>

#include "oskit/foundation/Log.h"
#include "oskit/ui/Window.h"
#include "overlays/gift_pack/DiscountGiftBag.h"
#include "overlays/gift_pack/GetPropsViewController.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/GiftPaths.h"
#include "overlays/gift_pack/GiftRequests.h"
#include "overlays/gift_pack/WxscCell.h"
#include "overlays/gift_pack/WxscModel.h"
#include "overlays/gift_pack/WxscRequest.h"
#include "overlays/gift_pack/wxdcAddTimeViewController.h"
#include "shell/qy_sdk/PreservationData.h"

using oskit::Value;

namespace {

// The count-down's steps: six digit pictures, then the tap window opens, then the timer ends.
constexpr int kCountdownSteps = 7;
constexpr const char* kDigits[] = {"gm_store_wxsc_5", "gm_store_wxsc_4", "gm_store_wxsc_3",
                                   "gm_store_wxsc_2", "gm_store_wxsc_1", "gm_store_wxsc_0"};
// The tab always asks for the current activity with these fixed values.
constexpr int kOnlineTime = 11;
constexpr int kCurrentActivity = 99999;
constexpr double kBounce = 0.1;

void bounce(oskit::ui::View& view, std::function<void()> then) {
    std::weak_ptr<oskit::ui::View> weak = view.shared_from_this();
    oskit::ui::View::animate(
        kBounce, [&view] { view.setTransform(oskit::ui::AffineTransform::scale(1.2, 1.2)); },
        [weak, then = std::move(then)](bool) {
            auto shown = weak.lock();
            if (!shown) {
                return;
            }
            oskit::ui::View::animate(
                kBounce, [shown] { shown->setTransform(oskit::ui::AffineTransform::scale(1, 1)); },
                [then](bool) { then(); });
        });
}

}  // namespace

void DiscountGiftBag::getdatawxsc() {
    Value body{oskit::ValueDictionary()};
    GiftRequests::addStored(body, {PreservationData::kServerId, PreservationData::kGameId, PreservationData::kRoleId});
    body.set("act_type", WxscRequest::kActType);
    body.set("online_time", kOnlineTime);
    body.set("activity_id", kCurrentActivity);
    GiftRequests::load<DiscountGiftBag>(
        self(), GiftPath::kInfinitePayActivity, body,
        [](DiscountGiftBag& shop, const Value& data) {
            shop.m_activityId = data["activity_id"];
            shop.m_hasgift = data["hasgift"].intValue();
            shop.applyChest();
            shop.m_wxscData = data["show"].isArray() ? data["show"].array() : std::vector<Value>();
            shop.m_title->setText("无限刷充");
            shop.m_intro->setText(GiftBundle::text(data["intro"]));
            shop.m_counterText->setText(GiftBundle::text(data["click_num"]));
            shop.m_grid->reloadData();
        },
        [](DiscountGiftBag& shop, const std::string&) { shop.m_chest->setHidden(true); },
        [](DiscountGiftBag& shop, const char* text) {
            shop.m_chest->setHidden(true);
            shop.m_title->setText("");
            shop.m_intro->setText("");
            shop.tell(text);
        });
}

void DiscountGiftBag::wxdcnotification(const Value& userInfo) {
    const std::string sender = WxscRequest::senderOf(userInfo);
    if (sender == "wxdc" || sender == "wxdclqdj") {
        getdatawxsc();
    }
}

void DiscountGiftBag::didSelectItem(oskit::ui::CollectionView& view, oskit::ui::IndexPath indexPath) {
    const std::size_t item = static_cast<std::size_t>(indexPath.item());
    if (m_tab != 4 || indexPath.item() < 0 || item >= m_wxscData.size()) {
        return;
    }
    const WxscModel model = WxscModel::WxscDict(m_wxscData[item]);
    auto cell = view.cellForItem(indexPath);
    if (model.click != 1 || !cell) {
        return;
    }
    m_clickId = std::to_string(model.id);
    // A tap of the game that is still bouncing when the window ends belongs to that game: it must
    // not go on to the tiers over the result once the result's reload has used the last chance.
    const bool inWindow = m_wxdcPost == kTapWindow;
    std::weak_ptr<DiscountGiftBag> weak = self();
    bounce(*cell, [weak, inWindow] {
        auto shop = weak.lock();
        if (shop && !(inWindow && shop->m_wxdcPost != kTapWindow)) {
            shop->routeTap();
        }
    });
}

std::int32_t DiscountGiftBag::chances() const {
    return oskit::intValueOfText(m_counterText->text());
}

void DiscountGiftBag::routeTap() {
    if (chances() <= 0) {
        towxdc();
    } else if (m_wxdcPost == kGameIdle) {
        toCountDown();
    } else if (m_wxdcPost == kTapWindow) {
        bjbtn();
    }
}

void DiscountGiftBag::toCountDown() {
    auto notice = std::make_shared<CountDownViewController>();
    notice->setDelegate(std::static_pointer_cast<CountDownDelegate>(self()));
    presentDialog(notice);
}

void DiscountGiftBag::countdownClick(int) {
    const std::int32_t left = chances();
    // Written as the notice counts it, one above the chances left.
    oskit::nsLogDebug("%lld", static_cast<long long>(left) + 1);
    if (left < 1) {
        // The notice closes itself after this call; the tiers go up once it is on its way out.
        std::weak_ptr<DiscountGiftBag> weak = self();
        timerLoop().post([weak] {
            if (auto shop = weak.lock()) {
                shop->towxdc();
            }
        });
    } else {
        djs();
    }
}

void DiscountGiftBag::towxdc() {
    auto tiers = std::make_shared<wxdcAddTimeViewController>();
    tiers->setActivity_id(m_activityId);
    presentDialog(tiers);
}

oskit::RunLoop& DiscountGiftBag::timerLoop() const {
    oskit::ui::Window* window = oskit::ui::Window::keyWindow();
    return window ? window->runLoop() : oskit::RunLoop::main();
}

void DiscountGiftBag::djs() {
    if (m_countdownTimer) {
        // A second confirm while a count-down runs would start a second game.
        return;
    }
    auto shop = self();
    // Shared: the timer runs a copy of its block each time.
    auto step = std::make_shared<int>(kCountdownSteps);
    m_countdownTimer = oskit::Timer::scheduled(
        timerLoop(), 1, true,
        [shop, step](oskit::Timer& timer) {
            if (*step == 0) {
                timer.invalidate();
                // The block holds the shop: let both go after this turn.
                timer.runLoop().post([ended = std::move(shop->m_countdownTimer)] {});
                return;
            }
            shop->m_countdownDigit->setHidden(false);
            shop->m_progress->setHidden(false);
            shop->m_wxdcPost = kGameBusy;
            if (*step >= 2) {
                shop->m_countdownDigit->setImage(GiftBundle::picture(kDigits[*step - 2]));
            } else {
                shop->m_wxdcPost = kTapWindow;
                shop->m_countdownDigit->setHidden(true);
                shop->djs2();
            }
            --*step;
        },
        true);
}

void DiscountGiftBag::djs2() {
    auto shop = self();
    auto left = std::make_shared<int>(kTapWindowSeconds);
    m_tapTimer = oskit::Timer::scheduled(
        timerLoop(), 1, true,
        [shop, left](oskit::Timer& timer) {
            if (*left > 0) {
                --*left;
                return;
            }
            timer.invalidate();
            timer.runLoop().post([ended = std::move(shop->m_tapTimer)] {});
            shop->endTapWindow();
        },
        true);
}

void DiscountGiftBag::endTapWindow() {
    oskit::nsLogDebug("结束倒计时");
    m_progress->setProgress(0);
    m_countdownBadge->setHidden(true);
    m_progress->setHidden(true);
    m_wxdcPost = kGameBusy;
    auto result = std::make_shared<GetPropsViewController>();
    result->setActivity_id(m_activityId);
    result->setClick_id(m_clickId);
    result->setClick_num(std::to_string(m_clicks));
    presentDialog(result);
    m_clicks = 0;
}

void DiscountGiftBag::bjbtn() {
    m_countdownBadge->setHidden(false);
    std::weak_ptr<DiscountGiftBag> weak = self();
    bounce(*m_countdownBadge, [weak] {
        auto shop = weak.lock();
        // The result has taken the count once the window ended.
        if (shop && shop->m_wxdcPost == kTapWindow) {
            ++shop->m_clicks;
            shop->m_progress->setProgress(shop->m_progress->progress() + kProgressPerTap);
        }
    });
}
