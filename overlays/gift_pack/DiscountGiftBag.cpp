#include "overlays/gift_pack/DiscountGiftBag.h"

#include <algorithm>
#include <utility>

#include "oskit/foundation/Log.h"
#include "oskit/ui/AlertController.h"
#include "oskit/ui/Toast.h"
#include "oskit/ui/Window.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/GiftPaths.h"
#include "overlays/gift_pack/GiftRequests.h"
#include "overlays/gift_pack/GiftShopDialogs.h"
#include "overlays/gift_pack/PopDialog.h"
#include "overlays/gift_pack/WxscCell.h"
#include "overlays/gift_pack/WxscRequest.h"
#include "overlays/gift_pack/XglbModel.h"
#include "overlays/gift_pack/ZzlbCell.h"
#include "shell/qy_sdk/PreservationData.h"
#include "shell/qy_sdk/QYNetWorkManager.h"
#include "shell/qy_sdk/ShellNotifications.h"

using oskit::Value;

using GiftRequests::arrayOf;

namespace {

constexpr double kTimeLimitedRowHeight = 110;
constexpr double kPurchaseLimitedRowHeight = 140;

}  // namespace

DiscountGiftBag::DiscountGiftBag() = default;

DiscountGiftBag::~DiscountGiftBag() = default;

void DiscountGiftBag::addStored(Value& body, std::initializer_list<const char*> keys) {
    GiftRequests::addStored(body, keys);
}

Value DiscountGiftBag::serverBody() {
    return GiftRequests::serverBody();
}

std::shared_ptr<DiscountGiftBag> DiscountGiftBag::self() {
    return std::static_pointer_cast<DiscountGiftBag>(shared_from_this());
}

void DiscountGiftBag::viewDidLoad() {
    ViewController::viewDidLoad();
    std::weak_ptr<DiscountGiftBag> weak = self();
    m_orders.observe(weak, [weak](const Value& userInfo) {
        if (auto shop = weak.lock()) {
            shop->creatOrderCallBack(userInfo);
        }
    });
    m_wxscObservation = oskit::NotificationCenter::defaultCenter().observe(
        WxscRequest::kNotificationName, nullptr, [weak](const oskit::Notification& note) {
            if (auto shop = weak.lock()) {
                shop->wxdcnotification(note.userInfo);
            }
        });
    addlabel();
}

// --- requests

void DiscountGiftBag::request(const char* path, Value body,
                              std::function<void(DiscountGiftBag&, const Value&)> success,
                              std::function<void(DiscountGiftBag&)> refused) {
    GiftRequests::post<DiscountGiftBag>(self(), path, body, std::move(success), std::move(refused));
}

void DiscountGiftBag::applyChest() {
    m_chest->setHidden(false);
    const bool waiting = m_hasgift == 1;
    m_chest->setImage(GiftBundle::picture(waiting ? "gm_store_box" : "gm_store_box1"));
    m_chest->setClipsToBounds(waiting);
}

void DiscountGiftBag::showHeading(const Value& title, const Value& intro, const Value& hasgift) {
    m_title->setText(GiftBundle::text(title));
    m_intro->setText(GiftBundle::text(intro));
    m_hasgift = hasgift.intValue();
    applyChest();
}

void DiscountGiftBag::showSponsorship(const std::vector<Value>& packs) {
    if (packs.empty()) {
        // No pack to buy or claim: the button stays but takes no taps.
        m_buy->setEnabled(false);
        m_zzlbIsPay = 0;
        return;
    }
    const Value& pack = packs.front();
    const std::int32_t isbuy = pack["isbuy"].intValue();
    const std::int32_t isreceive = pack["isreceive"].intValue();
    m_zzGoodsId = pack["goodsid"];
    m_zzPrice = pack["price"];
    const struct {
        std::int32_t isbuy, isreceive;
        const char* title;
        bool enabled;
        ZzlbState state;
    } rows[] = {{0, 0, "购买", true, kBuy},
                {1, 1, "已领取", false, kClaimed},
                {1, 0, "一键领取", true, kClaim},
                {0, 1, "一键领取", true, kClaim}};
    for (const auto& row : rows) {
        if (row.isbuy == isbuy && row.isreceive == isreceive) {
            m_buy->setTitle(row.title);
            m_buy->setEnabled(row.enabled);
            m_zzlbIsPay = row.state;
            return;
        }
    }
}

void DiscountGiftBag::getXshdData() {
    request(
        GiftPath::kTimeActInfo, GiftRequests::tabBody(1),
        [](DiscountGiftBag& shop, const Value& data) {
            shop.m_table->setHidden(false);
            shop.showHeading(data["headtitle"], data["intro"], data["hasgift"]);
            shop.m_xslbActivityId = data["activityid"];
            shop.m_xslbData.clear();
            for (const Value& pack : arrayOf(data["rootlist"])) {
                shop.m_xslbData.push_back(GroupModel::groupModelWithDict(pack));
            }
            shop.m_xslbItems = arrayOf(data["sublist"]);
            shop.m_table->reloadData();
        },
        [](DiscountGiftBag& shop) { shop.m_chest->setHidden(true); });
}

void DiscountGiftBag::getdatazzlb() {
    request(
        GiftPath::kSponsorActInfo, GiftRequests::tabBody(2),
        [](DiscountGiftBag& shop, const Value& data) {
            shop.showHeading(data["headtitle"], data["intro"], data["hasgift"]);
            shop.m_zzActivityId = data["activityid"];
            shop.showSponsorship(arrayOf(data["rootlist"]));
            shop.m_zzlbItems = arrayOf(data["sublist"]);
            shop.m_grid->reloadData();
        },
        [](DiscountGiftBag& shop) { shop.m_chest->setHidden(true); });
}

void DiscountGiftBag::getdataxglb() {
    request(
        GiftPath::kPurchaseLimitActList, GiftRequests::tabBody(10),
        [](DiscountGiftBag& shop, const Value& data) {
            shop.m_table->setHidden(false);
            shop.showHeading(data["name"], data["intro"], data["is_receive"]);
            shop.m_xglbData = arrayOf(data["activity_list"]);
            shop.m_table->reloadData();
        },
        [](DiscountGiftBag& shop) {
            shop.m_table->setHidden(true);
            shop.m_chest->setHidden(true);
        });
}

// --- tabs

void DiscountGiftBag::showTab(std::int32_t tab) {
    m_tab = tab;
    // Tab 1's images are the other way round: its button looks current while not selected.
    m_tabs[0].button->setSelected(tab != 1);
    for (std::int32_t other = 2; other <= 4; ++other) {
        m_tabs[static_cast<std::size_t>(other - 1)].button->setSelected(other == tab);
    }
    const bool list = tab == 1 || tab == 3;
    m_table->setHidden(!list);
    m_grid->setHidden(list);
    if (tab == 2) {
        GiftBundle::setLayerPicture(*m_grid, "port_gm_store_small_bg", oskit::ui::Color::clear());
    } else if (tab == 4) {
        m_grid->setContents(nullptr);
    }
    m_grid->setBackgroundColor(oskit::ui::Color::clear());
    if (tab == 3) {
        m_table->setBackgroundColor(oskit::ui::Color::clear());
    }
    m_buy->setHidden(tab != 2);
    m_counter->setHidden(tab != 4);
    if (tab != 4) {
        m_countdownBadge->setHidden(true);
        m_progress->setHidden(true);
        m_track->setHidden(true);
        m_progress->setProgress(0);
    } else {
        m_progress->setHidden(false);
        m_track->setHidden(false);
    }
    if (tab == 4 ? m_imagetow : m_image) {
        m_background->setContents(tab == 4 ? m_imagetow : m_image);
    }
}

void DiscountGiftBag::xslbBtnOnclick() {
    showTab(1);
    getXshdData();
}

void DiscountGiftBag::zzlbBtnOnclick() {
    showTab(2);
    getdatazzlb();
}

void DiscountGiftBag::xglbBtnOnclick() {
    showTab(3);
    getdataxglb();
}

void DiscountGiftBag::wxscBtnOnclick() {
    showTab(4);
    // The grid shows this tab's items held so far until the reply comes.
    m_grid->reloadData();
    getdatawxsc();
}

// --- chest, reward pop-up, alerts, closing

void DiscountGiftBag::rightgiftOnclick() {
    static constexpr std::int32_t kTypes[] = {1, 2, 10, 11};
    receiveFreeGift(kTypes[static_cast<std::size_t>(std::clamp(m_tab, 1, 4) - 1)]);
}

void DiscountGiftBag::receiveFreeGift(std::int32_t acttype) {
    request(GiftPath::kReceiveFreeGift, GiftRequests::freeGiftBody(acttype), [](DiscountGiftBag& shop, const Value& data) {
        shop.m_popData = data["goodslist"];
        shop.toPop(1);
    });
}

void DiscountGiftBag::presentDialog(const std::shared_ptr<oskit::ui::ViewController>& dialog) {
    GiftShopDialogs::presentOverTop(dialog);
}

void DiscountGiftBag::toPop(std::int32_t type) {
    GiftShopDialogs::showGoods(std::make_shared<PopDialog>(), type, m_popData, std::static_pointer_cast<PopDialogDelegate>(self()));
}

void DiscountGiftBag::poptransferData(const std::string&) {
    switch (m_tab) {
    case 1: getXshdData(); break;
    case 2: getdatazzlb(); break;
    case 3: getdataxglb(); break;
    default: wxscBtnOnclick(); break;
    }
}

void DiscountGiftBag::showAlertControllerWithMessage(const std::string& message) {
    auto alert = std::make_shared<oskit::ui::AlertController>("提示", message);
    alert->addAction({"取消", oskit::ui::AlertActionStyle::Default, {}});
    present(alert, true);
}

void DiscountGiftBag::creatOrderCallBack(const Value& userInfo) {
    if (OrderCallBackInfo::isFailure(userInfo)) {
        // Nothing is shown for a payment that failed.
    } else if (m_tab == 1 || m_tab == 3) {
        if (oskit::ui::Window* window = oskit::ui::Window::keyWindow()) {
            oskit::ui::Toast::show(*window, kBought, 1.0);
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

void DiscountGiftBag::choseImage() {
    close();
}

void DiscountGiftBag::close() {
    m_orders.close();
    GiftShopDialogs::dismissFromRoot(*this);
}

// --- lists

int DiscountGiftBag::numberOfRows(oskit::ui::TableView&, int) {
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
        if (groupCell && row < m_xslbData.size()) {
            groupCell->setDelegate(std::static_pointer_cast<GroupCellDelegate>(self()));
            groupCell->setTableView(m_table);
            std::weak_ptr<DiscountGiftBag> weak = self();
            groupCell->setSelectBlock([weak, row](bool flag, const GroupModel& item) {
                auto shop = weak.lock();
                if (!shop || row >= shop->m_xslbData.size()) {
                    return;
                }
                if (flag) {
                    shop->m_xslbData[row].chooseItem(shop->m_itempost, item);
                }
                shop->m_table->reloadData();
            });
            groupCell->setModel(m_xslbData[row]);
        }
        return cell;
    }
    auto cell = tableView.dequeueReusableCell(XglbCellTableViewCell::kReuseIdentifier, indexPath);
    auto* packCell = dynamic_cast<XglbCellTableViewCell*>(cell.get());
    if (packCell && row < m_xglbData.size()) {
        packCell->setBackgroundColor(oskit::ui::Color::clear());
        packCell->setCollectionViewOffsetX(0);
        packCell->setXglbmodel(XglbModel::XglbWithDict(m_xglbData[row]));
        packCell->setDelegate(std::static_pointer_cast<XglbCellTableViewCellDelegate>(self()));
        packCell->setItemmodel(m_xglbData[row]["goods_list"]);
    }
    return cell;
}

void DiscountGiftBag::didSelectRow(oskit::ui::TableView&, oskit::ui::IndexPath indexPath) {
    oskit::nsLogText("gift shop row " + std::to_string(indexPath.row));
}

int DiscountGiftBag::numberOfItems(oskit::ui::CollectionView&, int) {
    if (m_tab == 4) {
        return static_cast<int>(m_wxscData.size());
    }
    return m_tab == 2 ? static_cast<int>(m_zzlbItems.size()) : 0;
}

oskit::ui::CollectionViewCellPtr DiscountGiftBag::cellForItem(oskit::ui::CollectionView& view,
                                                              oskit::ui::IndexPath indexPath) {
    const std::size_t item = static_cast<std::size_t>(indexPath.item());
    if (m_tab == 4) {
        auto cell = view.dequeueReusableCell(WxscCell::kReuseIdentifier, indexPath);
        if (auto* wxsc = dynamic_cast<WxscCell*>(cell.get()); wxsc && item < m_wxscData.size()) {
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
