#include "overlays/gift_pack/DiscountGiftLayout.h"

#include <algorithm>
#include <utility>

#include "oskit/ui/GestureRecognizer.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/Toast.h"
#include "oskit/ui/Window.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/GiftPaths.h"
#include "overlays/gift_pack/GiftRequests.h"
#include "overlays/gift_pack/GiftShopDialogs.h"
#include "overlays/gift_pack/PopLandesDialog.h"
#include "shell/qy_sdk/ShellNotifications.h"

using oskit::Value;
using GiftRequests::arrayOf;

namespace {

void onTap(oskit::ui::View& view, std::function<void()> action) {
    view.setUserInteractionEnabled(true);
    view.addGestureRecognizer(std::make_shared<oskit::ui::TapGestureRecognizer>(
        [action = std::move(action)](oskit::ui::GestureRecognizer&) { action(); }));
}

}  // namespace

DiscountGiftLayout::DiscountGiftLayout() = default;
DiscountGiftLayout::~DiscountGiftLayout() = default;

std::shared_ptr<DiscountGiftLayout> DiscountGiftLayout::self() {
    return std::static_pointer_cast<DiscountGiftLayout>(shared_from_this());
}

void DiscountGiftLayout::viewDidLoad() {
    ViewController::viewDidLoad();
    m_tab = 1;
    std::weak_ptr<DiscountGiftLayout> weak = self();
    m_orders.observe(weak, [weak](const Value& userInfo) {
        if (auto shop = weak.lock()) {
            shop->creatOrderCallBack(userInfo);
        }
    });
    m_views.build(view(), oskit::ui::Screen::main().size());
    onTap(m_views.rootColse(), [this] { choseImage(); });
    onTap(m_views.rootGiftImge(), [this] { rightgiftOnclick(); });
    m_views.ZzlbLqBtn().addAction([this](oskit::ui::Control&) { zzlbOnclick(); }, oskit::ui::TouchUpInside);
    for (oskit::ui::TableView* table : {&m_views.xslbTableView(), &m_views.XglbTableView()}) {
        table->setDelegate(this);
        table->setDataSource(this);
    }
    m_views.ZzzlbCollectionView().setDelegate(this);
    m_views.ZzzlbCollectionView().setDataSource(this);
    isButtonOnliction();
    showTab(1);
    getHttpData();
}

void DiscountGiftLayout::isButtonOnliction() {
    using Handler = void (DiscountGiftLayout::*)();
    const std::pair<DiscountGiftLayoutViews::Tab, Handler> tabs[] = {
        {DiscountGiftLayoutViews::kTimeLimited, &DiscountGiftLayout::XslbBtn_onclick},
        {DiscountGiftLayoutViews::kSponsorship, &DiscountGiftLayout::ZzlbBtn_onclick},
        {DiscountGiftLayoutViews::kPurchaseLimited, &DiscountGiftLayout::XglbBtn_onclick}};
    for (const auto& [tab, handler] : tabs) {
        m_views.tabButton(tab).addAction([this, handler = handler](oskit::ui::Control&) { (this->*handler)(); },
                                         oskit::ui::TouchUpInside);
    }
}

// --- requests

void DiscountGiftLayout::request(const char* path, const Value& body,
                                 std::function<void(DiscountGiftLayout&, const Value&)> success) {
    // Refused replies and failures leave the shop as it is.
    GiftRequests::post<DiscountGiftLayout>(self(), path, body, std::move(success));
}

void DiscountGiftLayout::applyChest() {
    const bool waiting = m_hasgift == 1;
    m_views.rootGiftImge().setImage(GiftBundle::picture(waiting ? "gm_store_box" : "gm_store_box1"));
    m_views.rootGiftImge().setClipsToBounds(waiting);
}

void DiscountGiftLayout::getHttpData() {
    request(GiftPath::kTimeActInfo, GiftRequests::tabBody(1), [](DiscountGiftLayout& shop, const Value& data) {
        shop.m_xslbData.clear();
        for (const Value& pack : arrayOf(data["rootlist"])) {
            shop.m_xslbData.push_back(GroupModel::groupModelWithDict(pack));
        }
        shop.m_xslbActivityId = data["activityid"];
        shop.m_hasgift = data["hasgift"].intValue();
        shop.applyChest();
        const auto& tab = shop.m_views.tab(DiscountGiftLayoutViews::kTimeLimited);
        tab.title->setText(GiftBundle::text(data["headtitle"]));
        tab.intro->setText(GiftBundle::text(data["intro"]));
        shop.m_xslbItems = arrayOf(data["sublist"]);
        shop.m_views.xslbTableView().reloadData();
    });
}

void DiscountGiftLayout::getDataZzlb() {
    request(GiftPath::kSponsorActInfo, GiftRequests::tabBody(2), [](DiscountGiftLayout& shop, const Value& data) {
        shop.m_zzlbItems = arrayOf(data["sublist"]);
        shop.m_views.ZzzlbCollectionView().reloadData();
        shop.m_zzActivityId = data["activityid"];
        const std::vector<Value> packs = arrayOf(data["rootlist"]);
        const auto& tab = shop.m_views.tab(DiscountGiftLayoutViews::kSponsorship);
        tab.title->setText(GiftBundle::text(data["headtitle"]));
        tab.intro->setText(GiftBundle::text(data["intro"]));
        shop.m_hasgift = data["hasgift"].intValue();
        shop.applyChest();
        shop.showSponsorship(packs);
    });
}

void DiscountGiftLayout::showSponsorship(const std::vector<Value>& packs) {
    oskit::ui::Button& button = m_views.ZzlbLqBtn();
    if (packs.empty()) {
        // No pack to buy or claim: the button stays but takes no taps.
        button.setEnabled(false);
        m_zzlbIsPay = 0;
        return;
    }
    const Value& pack = packs.front();
    const std::int32_t isbuy = pack["isbuy"].intValue();
    const std::int32_t isreceive = pack["isreceive"].intValue();
    m_zzGoodsId = pack["goodsid"];
    m_zzPrice = pack["price"];
    // The first matching row wins; -1 matches anything. Other pairs leave the button as it is.
    const struct {
        std::int32_t isbuy, isreceive;
        const char* title;
        bool enabled;
        ZzlbState state;
    } rows[] = {{0, 0, "购买领取", true, kBuy},
                {1, 1, "已领取", false, kClaimed},
                {1, 0, "一键领取", true, kClaim},
                {-1, 1, "已领取", false, kClaim}};
    for (const auto& row : rows) {
        if ((row.isbuy == -1 || row.isbuy == isbuy) && row.isreceive == isreceive) {
            button.setTitle(row.title);
            button.setEnabled(row.enabled);
            m_zzlbIsPay = row.state;
            return;
        }
    }
}

void DiscountGiftLayout::getdataxglb() {
    request(GiftPath::kPurchaseLimitActList, GiftRequests::tabBody(10), [](DiscountGiftLayout& shop, const Value& data) {
        shop.m_xglbData = arrayOf(data["activity_list"]);
        const auto& tab = shop.m_views.tab(DiscountGiftLayoutViews::kPurchaseLimited);
        tab.title->setText(GiftBundle::text(data["name"]));
        tab.intro->setText(GiftBundle::text(data["intro"]));
        shop.m_views.XglbTableView().reloadData();
        shop.m_hasgift = data["is_receive"].intValue();
        shop.applyChest();
    });
}

// --- tabs

void DiscountGiftLayout::showTab(std::int32_t tab) {
    m_tab = tab;
    m_views.select(static_cast<DiscountGiftLayoutViews::Tab>(tab - 1));
    m_views.ZzzlbCollectionView().setHidden(tab != 2);
}

void DiscountGiftLayout::XslbBtn_onclick() {
    showTab(1);
    getHttpData();
}

void DiscountGiftLayout::ZzlbBtn_onclick() {
    showTab(2);
    getDataZzlb();
}

void DiscountGiftLayout::XglbBtn_onclick() {
    showTab(3);
    getdataxglb();
}

// --- chest, reward pop-up, toasts, closing

void DiscountGiftLayout::rightgiftOnclick() {
    static constexpr std::int32_t kTypes[] = {1, 2, 10};
    receiveFreeGift(kTypes[static_cast<std::size_t>(std::clamp(m_tab, 1, 3) - 1)]);
}

void DiscountGiftLayout::receiveFreeGift(std::int32_t acttype) {
    request(GiftPath::kReceiveFreeGift, GiftRequests::freeGiftBody(acttype), [](DiscountGiftLayout& shop, const Value& data) {
        shop.m_popData = data["goodslist"];
        shop.toPop(1);
    });
}

void DiscountGiftLayout::presentDialog(const std::shared_ptr<oskit::ui::ViewController>& dialog) {
    GiftShopDialogs::presentOverTop(dialog);
}

void DiscountGiftLayout::toPop(std::int32_t type) {
    GiftShopDialogs::showGoods(std::make_shared<PopLandesDialog>(), type, m_popData, std::static_pointer_cast<PopDialogDelegate>(self()));
}

void DiscountGiftLayout::poptransferData(const std::string&) {
    switch (m_tab) {
    case 1: getHttpData(); break;
    case 2: getDataZzlb(); break;
    default: getdataxglb(); break;
    }
}

void DiscountGiftLayout::toast(const std::string& text) {
    if (oskit::ui::Window* window = oskit::ui::Window::keyWindow()) {
        oskit::ui::Toast::show(*window, text, 1.0);
    }
}

void DiscountGiftLayout::creatOrderCallBack(const Value& userInfo) {
    if (OrderCallBackInfo::isFailure(userInfo)) {
        toast(kPaymentFailed);
    } else if (m_tab == 1) {
        getHttpData();
        toast(kBought);
    } else if (m_tab == 2) {
        getzzlbDatalingqu();
    } else {
        toast(kBought);
        getdataxglb();
    }
}

void DiscountGiftLayout::choseImage() {
    close();
}

void DiscountGiftLayout::close() {
    m_orders.close();
    GiftShopDialogs::dismissFromRoot(*this);
}
