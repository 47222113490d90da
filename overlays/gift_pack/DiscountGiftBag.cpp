/*
 * Handles the portrait gift shop's tab switching, its table and grid data sources, and its
 * reactions to tab replies and payment results. viewDidLoad first observes the recharge dialogs'
 * notification, then builds the views, then wires the taps, then requests tab 1's data. The wiring
 * must come after the build because it dereferences the views the build creates. m_tab decides
 * which data every data-source method reads: tabs 1 and 3 use the table, and tabs 2 and 4 share
 * the grid. Replies reach the views through the GiftShopController hooks showTabReply, tabRefused
 * and tabFailed.
 */
#include "overlays/gift_pack/DiscountGiftBag.h"

#include <algorithm>
#include <utility>

#include "oskit/foundation/Log.h"
#include "oskit/ui/GestureRecognizer.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/WxscCell.h"
#include "overlays/gift_pack/WxscRequest.h"
#include "overlays/gift_pack/ZzlbCell.h"
#include "shell/qy_sdk/ShellNotifications.h"

using oskit::Value;

namespace {

// The sponsorship pack's button states, handed to the base controller. Two different flag pairs
// both give "一键领取" with kClaim, and only the (1, 1) row carries false and kClaimed.
constexpr GiftShopController::SponsorshipRow kDiscountGiftBagSponsorshipRows[] = {
    {0, 0, "购买", true, GiftShopController::kBuy},
    {1, 1, "已领取", false, GiftShopController::kClaimed},
    {1, 0, "一键领取", true, GiftShopController::kClaim},
    {0, 1, "一键领取", true, GiftShopController::kClaim}};

}  // namespace

DiscountGiftBag::DiscountGiftBag()
    : GiftShopController({4, kNoMoreItems, kChooseThree, kDiscountGiftBagSponsorshipRows}) {}

DiscountGiftBag::~DiscountGiftBag() = default;

void DiscountGiftBag::viewDidLoad() {
    GiftShopController::viewDidLoad();
    // The block captures the shop weakly, so the notification center never keeps it alive; a
    // notification that arrives after the shop is freed is dropped.
    std::weak_ptr<DiscountGiftBag> weak = self();
    m_wxscObservation = oskit::NotificationCenter::defaultCenter().observe(
        WxscRequest::kNotificationName, nullptr, [weak](const oskit::Notification& note) {
            if (auto shop = weak.lock()) {
                shop->wxdcnotification(note.userInfo);
            }
        });
    addlabel();
    wireTaps();
    getXshdData();
}

void DiscountGiftBag::wireTaps() {
    // The views belong to this controller's view, so their actions' raw pointer never outlives it.
    const auto onTap = [](oskit::ui::View& view, std::function<void()> action) {
        view.addGestureRecognizer(std::make_shared<oskit::ui::TapGestureRecognizer>(
            [action = std::move(action)](oskit::ui::GestureRecognizer&) { action(); }));
    };
    onTap(*m_chest, [this] { rightgiftOnclick(); });
    onTap(*m_close, [this] { choseImage(); });
    onTap(*m_counterAdd, [this] { towxdc(); });
    m_buy->addAction([this](oskit::ui::Control&) { zzlbOnclick(); }, oskit::ui::TouchUpInside);
    // The handlers are listed in tab order, so handlers[index] belongs to m_tabs[index]. This
    // array must hold as many entries as m_tabs (four), because the loop indexes both.
    void (DiscountGiftBag::*const handlers[])() = {
        &DiscountGiftBag::xslbBtnOnclick, &DiscountGiftBag::zzlbBtnOnclick, &DiscountGiftBag::xglbBtnOnclick,
        &DiscountGiftBag::wxscBtnOnclick};
    for (std::size_t index = 0; index < m_tabs.size(); ++index) {
        const auto handler = handlers[index];
        m_tabs[index].button->addAction([this, handler](oskit::ui::Control&) { (this->*handler)(); },
                                        oskit::ui::TouchUpInside);
    }
}

// --- tab replies

void DiscountGiftBag::showTabReply(ServerTab tab, const Value& title, const Value& intro) {
    m_title->setText(GiftBundle::text(title));
    m_intro->setText(GiftBundle::text(intro));
    applyChest();
    // Only the sponsorship reply fills the grid. Time-limited and purchase-limited replies show
    // and reload the table, which a refused reply may have hidden.
    if (tab == kSponsorshipTab) {
        m_grid->reloadData();
    } else {
        m_table->setHidden(false);
        m_table->reloadData();
    }
}

void DiscountGiftBag::tabRefused(ServerTab tab) {
    // Only the purchase-limited tab hides its table on refusal; a refused time-limited reply
    // leaves its last rows visible.
    if (tab == kPurchaseLimitedTab) {
        m_table->setHidden(true);
    }
    m_chest->setHidden(true);
}

void DiscountGiftBag::tabFailed(ServerTab tab) {
    // tabRefused runs first, so a failed reply hides everything a refused one does before clearing
    // both texts.
    tabRefused(tab);
    m_title->setText("");
    m_intro->setText("");
}

// --- tabs

void DiscountGiftBag::showTab(std::int32_t tab) {
    m_tab = tab;
    // Tab 1's images are the other way round: its button looks current while not selected.
    m_tabs[0].button->setSelected(tab != 1);
    // The loop starts at 2 because tab 1's selection is inverted above; other − 1 maps tabs 2 to 4
    // onto m_tabs[1] to m_tabs[3].
    for (std::int32_t other = 2; other <= 4; ++other) {
        m_tabs[static_cast<std::size_t>(other - 1)].button->setSelected(other == tab);
    }
    // Exactly one of the table and the grid is visible: the table on tabs 1 and 3, the grid on
    // tabs 2 and 4.
    const bool list = tab == 1 || tab == 3;
    m_table->setHidden(!list);
    m_grid->setHidden(list);
    if (tab == 2) {
        GiftBundle::setLayerPicture(*m_grid, "port_gm_store_small_bg", oskit::ui::Color::clear());
    } else if (tab == 4) {
        // Tab 4 clears the layer picture that tab 2 puts on the grid. Tabs 1 and 3 leave it in
        // place, since the grid is hidden there.
        m_grid->setContents(nullptr);
    }
    m_grid->setBackgroundColor(oskit::ui::Color::clear());
    if (tab == 3) {
        m_table->setBackgroundColor(oskit::ui::Color::clear());
    }
    m_buy->setHidden(tab != 2);
    m_counter->setHidden(tab != 4);
    // The counter box sits on the intro's line: on tab 4 the intro ends before the box and wraps
    // instead of running under it.
    oskit::ui::Rect intro = m_intro->frame();
    const oskit::ui::Rect box = m_counter->frame();
    // beside is true only on tab 4 when the two frames overlap vertically. Example: an intro at x
    // 20 and a box at x 230 give a width of 230 − 20 − 5 = 205. A box that starts left of the
    // intro gives 0 through max.
    const bool beside = tab == 4 && box.minY() < intro.maxY() && intro.minY() < box.maxY();
    intro.size.width = beside ? std::max(0.0, box.minX() - intro.minX() - 5) : m_introWidth;
    m_intro->setFrame(intro);
    // Leaving tab 4 hides the badge, the bar and the track and sets the progress back to 0.
    // Entering tab 4 shows the bar and track but leaves the badge as it was.
    if (tab != 4) {
        m_countdownBadge->setHidden(true);
        m_progress->setHidden(true);
        m_track->setHidden(true);
        m_progress->setProgress(0);
    } else {
        m_progress->setHidden(false);
        m_track->setHidden(false);
    }
    // When the tab's picture is missing from the bundle, the background keeps whatever picture it
    // already shows.
    if (tab == 4 ? m_imagetow : m_image) {
        m_background->setContents(tab == 4 ? m_imagetow : m_image);
    }
}

void DiscountGiftBag::xslbBtnOnclick() {
    openTab(kTimeLimitedTab);
}

void DiscountGiftBag::zzlbBtnOnclick() {
    openTab(kSponsorshipTab);
}

void DiscountGiftBag::xglbBtnOnclick() {
    openTab(kPurchaseLimitedTab);
}

void DiscountGiftBag::wxscBtnOnclick() {
    // showTab must run first: it sets m_tab to 4, so the reload reads m_wxscData.
    showTab(4);
    // The grid shows this tab's items held so far until the reply comes.
    m_grid->reloadData();
    getdatawxsc();
}

// --- reward pop-up, alerts, payment results

void DiscountGiftBag::poptransferData(const std::string& text) {
    // On the recharge tab, closing the pop-up goes through its own request path; every other tab
    // uses the base handling.
    if (m_tab == 4) {
        wxscBtnOnclick();
    } else {
        GiftShopController::poptransferData(text);
    }
}

void DiscountGiftBag::creatOrderCallBack(const Value& userInfo) {
    // The branch follows the tab shown when the result arrives, which need not be the tab the
    // order came from. On tab 4, a success reloads nothing here.
    if (OrderCallBackInfo::isFailure(userInfo)) {
        // Nothing is shown for a payment that failed.
    } else if (m_tab == 1 || m_tab == 3) {
        // Once the shop has closed the app tells the player.
        if (!m_orders.isClosed()) {
            toast(kBought);
        }
        if (m_tab == 1) {
            getXshdData();
        } else {
            getdataxglb();
        }
    } else if (m_tab == 2) {
        getdatazzlb();
    }
}

// --- lists

int DiscountGiftBag::numberOfRows(oskit::ui::TableView&, int) {
    // Every tab other than 1 reads the purchase-limited list; the table is only visible on tabs 1
    // and 3.
    return static_cast<int>(m_tab == 1 ? m_xslbData.size() : m_xglbData.size());
}

std::optional<double> DiscountGiftBag::heightForRow(oskit::ui::TableView&, oskit::ui::IndexPath) {
    return m_tab == 1 ? kTimeLimitedRowHeight : kPurchaseLimitedRowHeight;
}

oskit::ui::TableViewCellPtr DiscountGiftBag::cellForRow(oskit::ui::TableView& tableView, oskit::ui::IndexPath indexPath) {
    const std::size_t row = static_cast<std::size_t>(indexPath.row);
    if (m_tab == 1) {
        auto cell = tableView.dequeueReusableCell(GroupCell::kReuseIdentifier, indexPath);
        auto* groupCell = dynamic_cast<GroupCell*>(cell.get());
        // A row past the data returns the dequeued cell without filling it.
        if (groupCell && row < m_xslbData.size()) {
            // Delegate, table and select block are set again on each reuse, so a recycled cell
            // never acts for its previous row.
            groupCell->setDelegate(std::static_pointer_cast<GroupCellDelegate>(self()));
            groupCell->setTableView(m_table);
            groupCell->setSelectBlock(slotChoice(row));
            groupCell->setModel(m_xslbData[row]);
        }
        return cell;
    }
    auto cell = tableView.dequeueReusableCell(XglbCellTableViewCell::kReuseIdentifier, indexPath);
    auto* packCell = dynamic_cast<XglbCellTableViewCell*>(cell.get());
    if (packCell && row < m_xglbData.size()) {
        packCell->setBackgroundColor(oskit::ui::Color::clear());
        fillPackRow(*packCell, row);
    }
    return cell;
}

void DiscountGiftBag::didSelectRow(oskit::ui::TableView&, oskit::ui::IndexPath indexPath) {
    oskit::nsLogDebug("gift shop row %d", indexPath.row);
}

int DiscountGiftBag::numberOfItems(oskit::ui::CollectionView&, int) {
    if (m_tab == 4) {
        return static_cast<int>(m_wxscData.size());
    }
    // Tabs 1 and 3 report no items, since the grid is hidden there.
    return m_tab == 2 ? static_cast<int>(m_zzlbItems.size()) : 0;
}

oskit::ui::CollectionViewCellPtr DiscountGiftBag::cellForItem(oskit::ui::CollectionView& view,
                                                              oskit::ui::IndexPath indexPath) {
    const std::size_t item = static_cast<std::size_t>(indexPath.item());
    if (m_tab == 4) {
        auto cell = view.dequeueReusableCell(WxscCell::kReuseIdentifier, indexPath);
        if (auto* wxsc = dynamic_cast<WxscCell*>(cell.get()); wxsc && item < m_wxscData.size()) {
            // A fresh model is built from the stored reply entry each time a cell is shown.
            wxsc->setMWxscModel(WxscModel::WxscDict(m_wxscData[item]));
        }
        return cell;
    }
    auto cell = view.dequeueReusableCell(ZzlbCell::kReuseIdentifier, indexPath);
    if (auto* zzlb = dynamic_cast<ZzlbCell*>(cell.get()); zzlb && item < m_zzlbItems.size()) {
        zzlb->setZzlbmodel(GroupModel::groupModelWithDict(m_zzlbItems[item]));
    }
    return cell;
}
