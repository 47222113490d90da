#include "overlays/gift_pack/DiscountGiftBag.h"

#include <algorithm>
#include <utility>

#include "oskit/foundation/Log.h"
#include "oskit/ui/AlertController.h"
#include "oskit/ui/Toast.h"
#include "oskit/ui/Window.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/GiftPaths.h"
#include "overlays/gift_pack/PopDialog.h"
#include "overlays/gift_pack/WxscCell.h"
#include "overlays/gift_pack/WxscRequest.h"
#include "overlays/gift_pack/XglbModel.h"
#include "overlays/gift_pack/ZzlbCell.h"
#include "shell/qy_sdk/PreservationData.h"
#include "shell/qy_sdk/QYNetWorkManager.h"
#include "shell/qy_sdk/ShellNotifications.h"

using oskit::Value;

namespace {

constexpr double kTimeLimitedRowHeight = 110;
constexpr double kPurchaseLimitedRowHeight = 140;

std::vector<Value> arrayOf(const Value& value) {
    return value.isArray() ? value.array() : std::vector<Value>();
}

}  // namespace

DiscountGiftBag::DiscountGiftBag() = default;

DiscountGiftBag::~DiscountGiftBag() {
    if (m_loop && m_waitTimer) {
        m_loop->cancel(m_waitTimer);
    }
}

void DiscountGiftBag::addStored(Value& body, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const Value value = PreservationData::loadNSStringValueWithKey(key);
        if (!value.isAbsent()) {
            body.set(key, value);
        }
    }
}

Value DiscountGiftBag::serverBody() {
    Value body{oskit::ValueDictionary()};
    addStored(body, {PreservationData::kServerId});
    return body;
}

std::shared_ptr<DiscountGiftBag> DiscountGiftBag::self() {
    return std::static_pointer_cast<DiscountGiftBag>(shared_from_this());
}

void DiscountGiftBag::viewDidLoad() {
    ViewController::viewDidLoad();
    observeOrders();
    std::weak_ptr<DiscountGiftBag> weak = self();
    m_wxscObservation = oskit::NotificationCenter::defaultCenter().observe(
        WxscRequest::kNotificationName, nullptr, [weak](const oskit::Notification& note) {
            if (auto shop = weak.lock()) {
                shop->wxdcnotification(note.userInfo);
            }
        });
    addlabel();
}

void DiscountGiftBag::observeOrders() {
    if (m_orderObservation) {
        return;
    }
    std::weak_ptr<DiscountGiftBag> weak = self();
    m_orderObservation = oskit::NotificationCenter::defaultCenter().observe(
        ShellNotification::kCreatOrderCallBack, nullptr, [weak](const oskit::Notification& note) {
            if (auto shop = weak.lock()) {
                shop->creatOrderCallBack(note.userInfo);
            }
        });
}

// --- requests

void DiscountGiftBag::request(const char* path, Value body,
                              std::function<void(DiscountGiftBag&, const Value&)> success,
                              std::function<void(DiscountGiftBag&)> refused) {
    // A reply to a shop that is gone changes nothing.
    std::weak_ptr<DiscountGiftBag> weak = self();
    QYNetWorkManager::shareManager().post(
        path, body,
        [weak, path, success = std::move(success), refused = std::move(refused)](const ServerReply& reply) {
            oskit::nsLogText(std::string("gift shop reply ") + path + " " + reply.codeText());
            auto shop = weak.lock();
            if (!shop) {
                return;
            }
            if (reply.isSuccess()) {
                success(*shop, reply.data());
            } else if (refused) {
                refused(*shop);
            }
        },
        [path](const oskit::net::HttpError& error, const Value&) {
            oskit::nsLogText(std::string("gift shop reply ") + path + " failed: " + error.text());
        });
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
    Value body = serverBody();
    body.set("acttype", 1);
    request(
        GiftPath::kTimeActInfo, body,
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
    Value body = serverBody();
    body.set("acttype", 2);
    request(
        GiftPath::kSponsorActInfo, body,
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
    Value body = serverBody();
    body.set("acttype", 10);
    request(
        GiftPath::kPurchaseLimitActList, body,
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
    Value body = serverBody();
    addStored(body, {PreservationData::kServerName});
    body.set("acttype", acttype);
    for (const char* key : kRoleKeys) {
        addStored(body, {key});
    }
    request(GiftPath::kReceiveFreeGift, body, [](DiscountGiftBag& shop, const Value& data) {
        shop.m_popData = data["goodslist"];
        shop.toPop(1);
    });
}

void DiscountGiftBag::presentDialog(const std::shared_ptr<oskit::ui::ViewController>& dialog) {
    oskit::ui::Window* window = oskit::ui::Window::keyWindow();
    oskit::ui::ViewController* top = window ? window->rootViewController() : nullptr;
    // A dialog on its way out would take the new one with it.
    while (top && top->presentedViewController() && !top->presentedViewController()->isBeingDismissed()) {
        top = top->presentedViewController();
    }
    if (!top) {
        return;
    }
    dialog->view().setBackgroundColor(oskit::ui::Color::gray(0, 0.5));
    dialog->setModalPresentationStyle(oskit::ui::ModalPresentationStyle::OverCurrentContext);
    top->present(dialog, true);
}

void DiscountGiftBag::toPop(std::int32_t type) {
    auto dialog = std::make_shared<PopDialog>();
    if (type == 1) {
        dialog->setItemdataArray(m_popData);
        dialog->setType(1);
    }
    dialog->setDelegate(std::static_pointer_cast<PopDialogDelegate>(self()));
    presentDialog(dialog);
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
    if (m_closed) {
        // A closed shop only hears its own orders' results, once each.
        const Value& id = userInfo["cpOrderID"];
        if (id.isAbsent() || id.isNull()) {
            return;
        }
        const std::string order = id.description();
        auto found = std::find(m_paidOrders.begin(), m_paidOrders.end(), order);
        if (found == m_paidOrders.end()) {
            return;
        }
        m_paidOrders.erase(found);
    }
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
    if (m_closed && m_paidOrders.empty()) {
        letGo();
    }
}

void DiscountGiftBag::choseImage() {
    close();
}

void DiscountGiftBag::close() {
    oskit::ui::ViewController* root = this;
    while (root->presentingViewController()) {
        root = root->presentingViewController();
    }
    m_closed = true;
    if (m_paidOrders.empty()) {
        letGo();
    } else {
        waitForResults();
    }
    if (root != this) {
        root->dismiss(true);
    }
}

void DiscountGiftBag::waitForResults() {
    observeOrders();
    if (m_keepAlive) {
        return;
    }
    m_keepAlive = self();
    oskit::ui::Window* window = oskit::ui::Window::keyWindow();
    m_loop = window ? &window->runLoop() : &oskit::RunLoop::main();
    std::weak_ptr<DiscountGiftBag> weak = m_keepAlive;
    m_waitTimer = m_loop->postDelayed(kOrderResultTimeout, [weak] {
        if (auto shop = weak.lock()) {
            shop->m_waitTimer = 0;
            shop->letGo();
        }
    });
}

void DiscountGiftBag::letGo() {
    m_orderObservation.reset();
    m_paidOrders.clear();
    if (m_loop && m_waitTimer) {
        m_loop->cancel(m_waitTimer);
        m_waitTimer = 0;
    }
    // Released after this turn: the caller may be running inside the shop.
    if (auto keep = std::move(m_keepAlive)) {
        m_loop->post([keep] {});
    }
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
