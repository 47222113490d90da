/*
 * Builds the landscape gift shop's views, wires their taps, and turns server replies and payment
 * results into what its three tabs show. viewDidLoad does the setup in a fixed order: base setup,
 * then views sized to the main screen, then the close mark, chest and sponsorship button handlers.
 * After that it makes the shop the source and delegate of both tables and the collection, wires
 * the tab buttons, selects the time-limited tab and finally requests its data. Tab numbers are one
 * above the view tabs of DiscountGiftLayoutViews. Payment results send the current tab back to
 * reload its list or to claim its gift.
 */
#include "overlays/gift_pack/DiscountGiftLayout.h"

#include <utility>

#include "oskit/ui/GestureRecognizer.h"
#include "oskit/ui/Screen.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "shell/qy_sdk/ShellNotifications.h"

using oskit::Value;

namespace {

// The first matching row wins; -1 matches anything. Other pairs leave the button as it is.
constexpr GiftShopController::SponsorshipRow kSponsorshipRows[] = {
    {0, 0, "购买领取", true, GiftShopController::kBuy},
    {1, 1, "已领取", false, GiftShopController::kClaimed},
    {1, 0, "一键领取", true, GiftShopController::kClaim},
    {-1, 1, "已领取", false, GiftShopController::kClaim}};

// Enables user interaction first so the view receives the touches the tap recognizer needs. The
// action is moved into the recognizer's block.
void discountGiftLayoutOnTap(oskit::ui::View& view, std::function<void()> action) {
    view.setUserInteractionEnabled(true);
    view.addGestureRecognizer(std::make_shared<oskit::ui::TapGestureRecognizer>(
        [action = std::move(action)](oskit::ui::GestureRecognizer&) { action(); }));
}

}  // namespace

// The alert texts and the sponsorship rows go to the base. For example, the pair (0, 1) misses the
// first three rows and matches the last through its -1, so it also gives kClaim.
DiscountGiftLayout::DiscountGiftLayout()
    : GiftShopController({3, kNoMoreItems, kChooseThree, kSponsorshipRows}) {}

DiscountGiftLayout::~DiscountGiftLayout() = default;

void DiscountGiftLayout::viewDidLoad() {
    // Base setup runs before m_tab is set and before any view or handler exists.
    GiftShopController::viewDidLoad();
    m_tab = kTimeLimitedTab;
    m_views.build(view(), oskit::ui::Screen::main().size());
    // The close mark runs choseImage, and the chest image runs rightgiftOnclick.
    discountGiftLayoutOnTap(m_views.rootColse(), [this] { choseImage(); });
    discountGiftLayoutOnTap(m_views.rootGiftImge(), [this] { rightgiftOnclick(); });
    m_views.ZzlbLqBtn().addAction([this](oskit::ui::Control&) { zzlbOnclick(); }, oskit::ui::TouchUpInside);
    // Both tables share this shop as source and delegate. The list methods tell the tables apart
    // by address.
    for (oskit::ui::TableView* table : {&m_views.xslbTableView(), &m_views.XglbTableView()}) {
        table->setDelegate(this);
        table->setDataSource(this);
    }
    m_views.ZzzlbCollectionView().setDelegate(this);
    m_views.ZzzlbCollectionView().setDataSource(this);
    // Tab buttons are wired before the first tab is shown and its data requested.
    isButtonOnliction();
    showTab(kTimeLimitedTab);
    getHttpData();
}

// Pairs each tab button with its handler as a member pointer, so one loop adds all three actions.
void DiscountGiftLayout::isButtonOnliction() {
    using Handler = void (DiscountGiftLayout::*)();
    const std::pair<DiscountGiftLayoutViews::Tab, Handler> tabs[] = {
        {DiscountGiftLayoutViews::kTimeLimited, &DiscountGiftLayout::XslbBtn_onclick},
        {DiscountGiftLayoutViews::kSponsorship, &DiscountGiftLayout::ZzlbBtn_onclick},
        {DiscountGiftLayoutViews::kPurchaseLimited, &DiscountGiftLayout::XglbBtn_onclick}};
    for (const auto& [tab, handler] : tabs) {
        // handler is copied into the capture because a structured binding cannot be captured by a
        // lambda before C++20.
        m_views.tabButton(tab).addAction([this, handler = handler](oskit::ui::Control&) { (this->*handler)(); },
                                         oskit::ui::TouchUpInside);
    }
}

// --- tabs; refused replies and failures leave the shop as it is

void DiscountGiftLayout::showTab(std::int32_t tab) {
    // The views' tab is tab minus one, so tab 1 selects view tab 0.
    m_tab = tab;
    m_views.select(static_cast<DiscountGiftLayoutViews::Tab>(tab - 1));
    // The collection view shows only on the sponsorship tab.
    m_views.ZzzlbCollectionView().setHidden(tab != kSponsorshipTab);
}

void DiscountGiftLayout::showTabReply(ServerTab tab, const Value& title, const Value& intro) {
    // Each tab has its own heading and list, whichever tab is current.
    const auto& views = m_views.tab(static_cast<DiscountGiftLayoutViews::Tab>(tab - 1));
    views.title->setText(GiftBundle::text(title));
    views.intro->setText(GiftBundle::text(intro));
    // Each reply also refreshes the chest on the root gift image.
    showChest(m_views.rootGiftImge());
    // A tab value outside the three leaves every list as it is.
    switch (tab) {
    case kTimeLimitedTab: m_views.xslbTableView().reloadData(); break;
    case kSponsorshipTab: m_views.ZzzlbCollectionView().reloadData(); break;
    case kPurchaseLimitedTab: m_views.XglbTableView().reloadData(); break;
    }
}

// --- payment results

void DiscountGiftLayout::creatOrderCallBack(const Value& userInfo) {
    // Once the shop has closed the app tells the player of a payment that went through.
    const bool open = !m_orders.isClosed();
    // The shop's open state is read before any branch. A failure is toasted whether or not the
    // shop is open.
    if (OrderCallBackInfo::isFailure(userInfo)) {
        toast(kPaymentFailed);
    } else if (m_tab == kTimeLimitedTab) {
        // The time-limited tab reloads first and toasts only while the shop is open.
        getHttpData();
        if (open) {
            toast(kBought);
        }
    } else if (m_tab == kSponsorshipTab) {
        // A sponsorship success is not toasted. The claim shows its own goods popup instead.
        getzzlbDatalingqu();
    } else {
        // Any other tab is treated as purchase-limited: it toasts while open and then reloads.
        if (open) {
            toast(kBought);
        }
        getdataxglb();
    }
}
