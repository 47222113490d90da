/*
 * Controls the portrait resource pavilion's four tabs. `viewDidLoad` builds the views for the
 * screen, wires the taps, the tab buttons, the wheels and the tables, then asks for the resource
 * activity list. `m_itemCrity` records the tab shown, and `toPop` and the order-created
 * notification use it to reload only that tab's data. On the resource tab, a list reply leads to a
 * detail request for the first activity (or the tapped one). The detail reply starts a one-second
 * timer that drives the countdown line and the buy or claim button. The privilege tab fills its
 * table from its list reply, and the two wheel tabs are handled by `PavilionWheels`. Replies reach
 * this controller through a weak pointer. `shutDown` stops the timer, tells the live privilege
 * rows to stop, and drops the notification observation.
 */
#include "overlays/resource_pavilion/ResourcePavilion.h"

#include "oskit/foundation/Log.h"
#include "oskit/foundation/WallClock.h"
#include "oskit/ui/AlertController.h"
#include "oskit/ui/GestureRecognizer.h"
#include "oskit/ui/ImageLoader.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/Toast.h"
#include "oskit/ui/Window.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/GroupModel.h"
#include "overlays/gift_pack/PopDialog.h"
#include "overlays/resource_pavilion/PavilionEntries.h"
#include "overlays/resource_pavilion/PavilionLook.h"
#include "overlays/resource_pavilion/PavilionPurchase.h"
#include "overlays/resource_pavilion/PavilionRequests.h"
#include "overlays/resource_pavilion/ZygLeftCell.h"
#include "overlays/resource_pavilion/ZygRigthCellCollectionViewCell.h"
#include "shell/qy_sdk/ShellNotifications.h"

using oskit::Value;

namespace {

// Example: an integer value 42 gives "42".
std::string integerText(const Value& value) {
    return std::to_string(value.intValue());
}

// The action is moved into the recogniser, which the view keeps.
void addTap(oskit::ui::View& view, std::function<void()> action) {
    view.addGestureRecognizer(std::make_shared<oskit::ui::TapGestureRecognizer>(
        [action = std::move(action)](oskit::ui::GestureRecognizer&) { action(); }));
}

}  // namespace

ResourcePavilion::ResourcePavilion(oskit::RunLoop& loop) : m_loop(loop) {}

// The timer callback holds only a weak pointer, but stopping it here also ends its repeats on the
// run loop.
ResourcePavilion::~ResourcePavilion() {
    stopCountDown();
}

std::weak_ptr<ResourcePavilion> ResourcePavilion::weakSelf() {
    // Only valid once the controller is owned by a shared_ptr; `weakSelf` and the cells' delegate
    // rely on that.
    return std::static_pointer_cast<ResourcePavilion>(shared_from_this());
}

void ResourcePavilion::viewDidLoad() {
    std::weak_ptr<ResourcePavilion> self = weakSelf();
    // The observation lives in `m_observation` until `shutDown` resets it. The callback uses a
    // weak pointer, so a notification after destruction does nothing.
    m_observation = oskit::NotificationCenter::defaultCenter().observe(
        ShellNotification::kCreatOrderCallBack, nullptr, [self](const oskit::Notification&) {
            if (auto pavilion = self.lock()) {
                pavilion->creatOrderCallBack();
            }
        });
    m_observing = true;
    // The pavilion opens on the resource tab, which matches the first page that the views show.
    m_itemCrity = kResources;
    // The purchase lives in this controller, so its hooks' raw pointer never outlives it.
    m_purchase = std::make_unique<PavilionPurchase>(
        PavilionPurchase::Hooks{[this] { close(); }, [this](const std::string& message) { showAlert(message); }});

    const oskit::ui::Size screen = oskit::ui::Screen::main().size();
    // The width the rows of the privilege page are made for.
    double laidOutWidth = screen.width;
    // When a scaled fit applies, the phone layout is built on a stage, and its width becomes the
    // width used for the privilege rows.
    if (const auto fit = PavilionLayout::scaledFit(screen.width, screen.height)) {
        m_views = PavilionViews::buildScaled(*fit, screen, view());
        laidOutWidth = fit->width;
    } else {
        // Otherwise the views are built for the laid-out height, and `fitToScreen` moves the panel
        // into a scroll view if the screen is shorter than that height.
        const double laidOut = PavilionLayout::laidOutHeight(screen.height);
        m_views = PavilionViews::build(PavilionLayout::forScreen(screen.width, laidOut), screen.width, view());
        m_views.fitToScreen(laidOut, screen.width, screen.height, view());
    }
    if (const auto marker = PavilionLayout::marker(screen.height)) {
        oskit::nsLogDebug("%s", marker->c_str());
    }

    // Taps: the views belong to this controller's view, so the raw pointer never outlives it.
    addTap(*m_views.zyg_back_Image, [this] { choseImage(); });
    // Index `i` serves tab `i + 1`: resources, welfare wheel, super wheel, privileges.
    const std::function<void()> tabActions[] = {[this] { zygBtnOnclick(); }, [this] { flzpBtnOnclick(); },
                                                [this] { cjzpBtnOnclick(); }, [this] { zztqBtnOnclick(); }};
    for (int i = 0; i < 4; ++i) {
        m_views.tab(i + 1)->addAction([action = tabActions[i]](oskit::ui::Control&) { action(); },
                                      oskit::ui::TouchUpInside);
    }
    m_views.zyg_btn_isbuy->addAction([this](oskit::ui::Control&) { zyglqOnclick(); }, oskit::ui::TouchUpInside);
    wireWheels();

    // Both tables use this controller as data source and delegate. The callbacks below tell them
    // apart by pointer.
    oskit::ui::TableView& list = *m_views.zyg_left_tableview;
    list.setDataSource(this);
    list.setDelegate(this);
    list.registerClass<ZygLeftCell>(ZygLeftCell::kIdentifier);
    oskit::ui::TableView& privileges = *m_views.zztq_tableview;
    privileges.setDataSource(this);
    privileges.setDelegate(this);
    oskit::RunLoop* loop = &m_loop;
    // The factory keeps the run loop by pointer and the width by value, so every privilege cell is
    // made for the same width as the layout.
    privileges.registerCell(ZztqCell::kIdentifier, [loop, laidOutWidth] {
        return std::make_shared<ZztqCell>(ZztqCell::kIdentifier, *loop, laidOutWidth);
    });
    m_views.zyg_right_collection->setDataSource(this);

    // The first data load, for the resource tab that is shown at start.
    getZygData();
}

// --- wheels

void ResourcePavilion::wireWheels() {
    using Wheel = PavilionWheels::Wheel;
    // The wheels object lives in this controller, so its hooks' raw pointer never outlives it.
    m_wheels = std::make_unique<PavilionWheels>(
        PavilionWheels::Form::Portrait,
        PavilionWheels::Hooks{[this](const Value&) { toPop(2); },
                              [this](const std::string& message) { showAlert(message); },
                              [this](const std::string& message, double seconds) {
                                  // Without a window, the toast is dropped.
                                  if (oskit::ui::Window* window = view().window()) {
                                      oskit::ui::Toast::show(*window, message, seconds);
                                  }
                              }});
    for (Wheel wheel : {Wheel::Welfare, Wheel::Super}) {
        const PavilionWheelViews& w = wheel == Wheel::Welfare ? m_views.flzp : m_views.cjzp;
        PavilionWheels::Views views;
        views.disc = w.bs_d;
        views.background = w.zp_bg;
        views.drawsLeft = w.ysbj_key_num_label;
        views.winners = w.hjxx_label;
        // Only the super wheel gets the chest views, so `show` leaves the welfare wheel's chest
        // alone.
        if (wheel == Wheel::Super) {
            views.chestFill = w.jdt;
            views.chestBadge = w.bx_hd;
            views.chestCounts = w.bx_label;
        }
        m_wheels->attach(wheel, views);
        // The two draw buttons ask for 1 and 5 draws.
        w.btn_o->addAction([this, wheel](oskit::ui::Control&) { m_wheels->tapDraw(wheel, 1); },
                           oskit::ui::TouchUpInside);
        w.btn_w->addAction([this, wheel](oskit::ui::Control&) { m_wheels->tapDraw(wheel, 5); },
                           oskit::ui::TouchUpInside);
        addTap(*w.wenhao, [this, wheel] { m_wheels->openOdds(wheel, *this); });
    }
    // The chest picture sits on the super wheel's page.
    addTap(*m_views.cjzp.bx_img, [this] { m_wheels->tapChest(); });
}

void ResourcePavilion::showAlert(const std::string& message) {
    // The alert has a single default-style action with no handler, which only closes it.
    auto alert = std::make_shared<oskit::ui::AlertController>("提示", message);
    alert->addAction({"取消", oskit::ui::AlertActionStyle::Default, {}});
    present(alert, true);
}

// --- tabs

void ResourcePavilion::showTab(int number) {
    // Example: with tab 2 selected, tab 2 is 48 high and tabs 1, 3 and 4 are 38. Only page 2 is
    // visible.
    for (int i = 1; i <= 4; ++i) {
        oskit::ui::Button& tab = *m_views.tab(i);
        PavilionViews::setTabLook(tab, i == number);
        oskit::ui::Rect bounds = tab.bounds();
        bounds.size.height = i == number ? 48 : 38;
        // Changing the bounds keeps the centre, so the frame's y is set back to 0 to keep every
        // tab's top on the bar's top.
        tab.setBounds(bounds);
        oskit::ui::Rect frame = tab.frame();
        frame.origin.y = 0;
        tab.setFrame(frame);
        m_views.page(i)->setHidden(i != number);
    }
}

void ResourcePavilion::zygBtnOnclick() {
    // The resource list is requested again each time its tab is chosen.
    getZygData();
    m_itemCrity = kResources;
    showTab(kResources);
}

void ResourcePavilion::flzpBtnOnclick() {
    m_itemCrity = kWelfareWheel;
    showTab(kWelfareWheel);
    // Leaving the resource tab stops the countdown timer. It restarts only when a detail reply
    // comes.
    stopCountDown();
    m_wheels->load(PavilionWheels::Wheel::Welfare);
}

void ResourcePavilion::cjzpBtnOnclick() {
    m_itemCrity = kSuperWheel;
    showTab(kSuperWheel);
    stopCountDown();
    // `m_zztqcell` is the privilege cell that was set up last. It is changed only if it is still
    // alive.
    if (auto row = m_zztqcell.lock()) {
        row->setIsTime(2);
        m_views.zztq_tableview->reloadData();
    }
    m_wheels->load(PavilionWheels::Wheel::Super);
}

void ResourcePavilion::zztqBtnOnclick() {
    m_itemCrity = kPrivileges;
    showTab(kPrivileges);
    m_views.zyg_left_tableview->setHidden(false);
    stopCountDown();
    getzztqData();
}

// --- resource activities

void ResourcePavilion::getZygData() {
    std::weak_ptr<ResourcePavilion> self = weakSelf();
    PavilionRequests::getZygData([self](const Value& data) {
        if (auto pavilion = self.lock()) {
            pavilion->onZygList(data);
        }
    });
}

void ResourcePavilion::onZygList(const Value& data) {
    m_zygleft = PavilionEntries::dictionaries(data["list"]);
    // A new list resets the selection to the first row, which is the activity that is requested
    // next.
    m_shownRow = 0;
    // An empty list clears the detail and sends no detail request.
    if (m_zygleft.empty()) {
        // Nothing to show: an empty detail, and no detail request for an activity that is not there.
        clearDetail();
    } else {
        getZygInfoData(m_zygleft.front()["activity_id"], 0);
    }
    m_views.zyg_left_tableview->reloadData();
}

void ResourcePavilion::getZygInfoData(const Value& activityId, std::int32_t) {
    std::weak_ptr<ResourcePavilion> self = weakSelf();
    PavilionRequests::getZygInfoData(activityId, [self](const Value& data) {
        if (auto pavilion = self.lock()) {
            pavilion->onZygInfo(data);
        }
    });
}

void ResourcePavilion::clearDetail() {
    // The detail is reset: all stored fields are emptied, the views are blanked, and the button
    // gets its plain look.
    stopCountDown();
    m_zygDic = Value();
    m_rootlist.clear();
    m_sublist.clear();
    m_hasRoot = false;
    m_activityId.clear();
    m_goodsId.clear();
    m_amount.clear();
    m_views.zyg_right_root_title->setText("");
    m_views.zyg_right_root_image->setImage(nullptr);
    m_views.zyg_right_root_goods_num->setText("");
    m_views.zyg_right_collection->reloadData();
    m_views.zyg_djs_label->setText("");
    m_views.zyg_djs_label->setHidden(true);
    PavilionLook::setButton(*m_views.zyg_btn_isbuy, "购买", PavilionLook::kButtonBgNormal, oskit::ui::Color::black(),
                            false);
}

void ResourcePavilion::onZygInfo(const Value& data) {
    m_zygDic = data;
    m_activityId = integerText(data["activity_id"]);
    m_rootlist = PavilionEntries::dictionaries(data["rootlist"]);
    m_hasRoot = !m_rootlist.empty();
    // With no root goods, `root` is an empty Value, so the title, icon and count below get empty
    // text.
    const Value root = m_hasRoot ? m_rootlist.front() : Value();
    m_goodsId = m_hasRoot ? integerText(root["goodsid"]) : std::string();
    // The id, goods id and amount stay as text, ready for `buyOrClaim`.
    m_amount = m_hasRoot ? PavilionPurchase::amountText(root["price"]) : std::string();
    m_sublist = PavilionEntries::dictionaries(data["sublist"]);
    m_views.zyg_right_root_title->setText(GiftBundle::text(root["goodsname"]));
    oskit::ui::ImageLoader::shared().setImage(*m_views.zyg_right_root_image, GiftBundle::text(root["icon"]), nullptr);
    m_views.zyg_right_collection->reloadData();
    // The deadline is worked out from the current time stamp and the reply's `end_time`.
    m_deadline = HCCountdown::deadlineFrom(HCCountdown::timeStampWithDate(oskit::WallClock::now()),
                                           data["end_time"].integerValue());
    m_views.zyg_right_root_goods_num->setText(m_hasRoot ? integerText(root["goodsnum"]) : std::string());
    m_countdown = std::make_unique<HCCountdown>(m_loop);
    m_countdown->destoryTimer();

    // Each activity starts from the button's first look: nothing of the one shown before stays.
    PavilionLook::setButton(*m_views.zyg_btn_isbuy, "购买", PavilionLook::kButtonBg, PavilionLook::brown(), true);
    m_views.zyg_djs_label->setHidden(false);
    // Any timer from an earlier detail is stopped first, so only one timer ticks at a time.
    stopCountDown();
    std::weak_ptr<ResourcePavilion> self = weakSelf();
    // This timer repeats every second, and a tick after the controller is gone does nothing.
    m_activeTimer = oskit::Timer::scheduled(
        m_loop, 1.0, true,
        [self](oskit::Timer&) {
            if (auto pavilion = self.lock()) {
                pavilion->activeCountDownAction();
            }
        });
    // The first tick runs before the reply handler returns.
    activeCountDownAction();
}

void ResourcePavilion::activeCountDownAction() {
    // `s` is the number of seconds still to show; 0 or less means the deadline has passed.
    const std::int64_t s = HCCountdown::secondsShown(static_cast<double>(m_deadline), oskit::WallClock::now());
    const std::string text = HCCountdown::resourceText(s);
    oskit::nsLogDebug("%s", text.c_str());
    const std::int32_t b = m_zygDic["is_buy"].intValue();
    const std::int32_t r = m_zygDic["is_receive"].intValue();
    oskit::ui::Button& button = *m_views.zyg_btn_isbuy;
    oskit::ui::Label& line = *m_views.zyg_djs_label;
    const oskit::ui::Color brown = PavilionLook::brown();
    const bool running = s > 0;
    if (running) {
        line.setText(text);
        line.setHidden(false);
    } else {
        line.setText("");
        line.setHidden(true);
        // The timer stops at the first tick at or after the deadline, but the button is still set
        // below.
        stopCountDown();
    }
    // `is_buy` 1 with `is_receive` 1 means already claimed, and the button is turned off. `is_buy`
    // 1 with `is_receive` 0 offers the claim. `is_buy` 0 with `is_receive` 0 offers buy-and-claim
    // while the countdown runs and a claim after it ends. Any other pair keeps the button's
    // current look.
    if (b == 1 && r == 1) {
        line.setHidden(true);
        PavilionLook::setButton(button, "已领取", PavilionLook::kButtonBgNormal, oskit::ui::Color::black(), false);
    } else if (b == 1 && r == 0) {
        line.setHidden(true);
        PavilionLook::setButton(button, "一键领取", PavilionLook::kButtonBg, brown, true);
    } else if (b == 0 && r == 0) {
        line.setHidden(!running);
        PavilionLook::setButton(button, running ? "购买领取" : "一键领取", PavilionLook::kButtonBg, brown, true);
    }
    // Without root goods the button stays unusable, whichever branch set its look.
    if (!m_hasRoot) {
        // No main goods: nothing to order or claim.
        button.setUserInteractionEnabled(false);
    }
}

void ResourcePavilion::stopCountDown() {
    if (m_activeTimer) {
        // The timer is moved out first, so `m_activeTimer` is already empty while `invalidate`
        // runs.
        std::shared_ptr<oskit::Timer> timer = std::move(m_activeTimer);
        timer->invalidate();
    }
}

void ResourcePavilion::zyglqOnclick() {
    if (!m_hasRoot) {
        return;
    }
    // A nonzero `is_buy` is passed as already bought. The completion claims the gift once the
    // purchase flow calls it.
    m_purchase->buyOrClaim(m_zygDic["is_buy"].intValue() != 0, m_activityId, m_goodsId, m_amount,
                           [this] { receiveSourceGift(); });
}

void ResourcePavilion::receiveSourceGift() {
    std::weak_ptr<ResourcePavilion> self = weakSelf();
    PavilionRequests::receiveSourceGift(m_activityId, [self](const Value& data) {
        if (auto pavilion = self.lock()) {
            // `m_popgift` must be set before `toPop(1)`, because the dialog reads it.
            pavilion->m_popgift = data["goodslist"];
            pavilion->toPop(1);
        }
    });
}

// --- privileges

void ResourcePavilion::getzztqData() {
    std::weak_ptr<ResourcePavilion> self = weakSelf();
    PavilionRequests::getzztqData([self](const Value& data) {
        auto pavilion = self.lock();
        if (!pavilion) {
            return;
        }
        // `m_listdata` and `m_zztqInfo` are rebuilt together with the same length, index for
        // index. `cellForRow` checks both before it uses a row.
        pavilion->m_listdata = PavilionEntries::dictionaries(data["list"]);
        pavilion->m_zztqInfo.clear();
        for (const Value& entry : pavilion->m_listdata) {
            pavilion->m_zztqInfo.push_back(entry["activity_info"]);
        }
        pavilion->m_views.zztq_tableview->reloadData();
    });
}

void ResourcePavilion::zztqItemImageClick(const ZztqModel& model) {
    // The activity id is copied into the completion, so it does not depend on `model` living on.
    m_purchase->buyOrClaim(model, [this, activityId = model.activity_id] { ReceivePrivilegeGif(activityId); });
}

void ResourcePavilion::ReceivePrivilegeGif(const Value& activityId) {
    std::weak_ptr<ResourcePavilion> self = weakSelf();
    PavilionRequests::ReceivePrivilegeGif(activityId, [self](const Value& data) {
        if (auto pavilion = self.lock()) {
            pavilion->m_popgift = data["goodslist"];
            pavilion->toPop(1);
        }
    });
}

// Expired rows are skipped; with no live rows the total is 0.
std::size_t ResourcePavilion::rowsCounting() const {
    std::size_t counting = 0;
    for (const auto& weak : m_rows) {
        if (auto row = weak.lock()) {
            counting += row->counting();
        }
    }
    return counting;
}

// --- pop-up, order result, closing

void ResourcePavilion::toPop(std::int32_t type) {
    // Same walk as the odds pop-up: the dialog goes over the top-most presented controller.
    // Without a window no dialog shows, but the reload below still runs.
    oskit::ui::Window* window = view().window();
    oskit::ui::ViewController* presenter = window ? window->rootViewController() : nullptr;
    while (presenter && presenter->presentedViewController()) {
        presenter = presenter->presentedViewController();
    }
    if (presenter) {
        auto dialog = std::make_shared<PopDialog>();
        // Type 1 shows the resource or privilege gift; any other type shows the wheels' last goods
        // as type 2.
        dialog->setItemdataArray(type == 1 ? m_popgift : m_wheels->zpDateArray());
        dialog->setType(type == 1 ? 1 : 2);
        dialog->view().setBackgroundColor(oskit::ui::Color::black().withAlpha(0.5));
        dialog->setModalPresentationStyle(oskit::ui::ModalPresentationStyle::OverCurrentContext);
        presenter->present(dialog, true);
    }
    // After a grant, only the data of the tab that is shown is requested again.
    if (m_itemCrity == kResources) {
        getZygData();
    } else if (m_itemCrity == kWelfareWheel) {
        m_wheels->load(PavilionWheels::Wheel::Welfare);
    } else if (m_itemCrity == kSuperWheel) {
        m_wheels->load(PavilionWheels::Wheel::Super);
    } else if (m_itemCrity == kPrivileges) {
        getzztqData();
    }
}

void ResourcePavilion::creatOrderCallBack() {
    // An order-created notification reloads the resource or privilege tab, the two tabs that have
    // purchases; on a wheel tab it does nothing.
    if (m_itemCrity == kResources) {
        getZygData();
    } else if (m_itemCrity == kPrivileges) {
        getzztqData();
    }
}

void ResourcePavilion::choseImage() {
    close();
}

void ResourcePavilion::viewWillDisappear(bool) {
    // Only a dismissal shuts the controller down; any other disappearance keeps the timer and the
    // observation.
    if (isBeingDismissed()) {
        shutDown();
    }
}

void ResourcePavilion::shutDown() {
    stopCountDown();
    // Every privilege row still alive gets `setTime`.
    for (const auto& weak : m_rows) {
        if (auto row = weak.lock()) {
            row->setTime();
        }
    }
    m_observation.reset();
    m_observing = false;
}

void ResourcePavilion::close() {
    shutDown();
    // `close` walks up to the chain's root. If this controller is the root, nothing is dismissed,
    // though `shutDown` has already run.
    oskit::ui::ViewController* root = this;
    while (root->presentingViewController()) {
        root = root->presentingViewController();
    }
    if (root != this) {
        root->dismiss(true);
    }
}

// --- tables and grid: each table answers from its own list

int ResourcePavilion::numberOfRows(oskit::ui::TableView& table, int) {
    // An unknown table has no rows.
    if (&table == m_views.zyg_left_tableview.get()) {
        return static_cast<int>(m_zygleft.size());
    }
    if (&table == m_views.zztq_tableview.get()) {
        return static_cast<int>(m_zztqInfo.size());
    }
    return 0;
}

// Resource rows are 100 high and privilege rows 140.
std::optional<double> ResourcePavilion::heightForRow(oskit::ui::TableView& table, oskit::ui::IndexPath) {
    if (&table == m_views.zyg_left_tableview.get()) {
        return 100.0;
    }
    if (&table == m_views.zztq_tableview.get()) {
        return 140.0;
    }
    return 0.0;
}

oskit::ui::TableViewCellPtr ResourcePavilion::cellForRow(oskit::ui::TableView& table, oskit::ui::IndexPath indexPath) {
    const std::size_t row = static_cast<std::size_t>(indexPath.row);
    // The row is checked against the list, and a failed dequeue gives a blank cell rather than
    // null.
    if (&table == m_views.zyg_left_tableview.get() && row < m_zygleft.size()) {
        auto cell = std::dynamic_pointer_cast<ZygLeftCell>(table.dequeueReusableCell(ZygLeftCell::kIdentifier, indexPath));
        if (!cell) {
            return std::make_shared<oskit::ui::TableViewCell>();
        }
        cell->setMdate(ZygLeftModel::ZygLeftDict(m_zygleft[row]));
        cell->setBackgroundColor(oskit::ui::Color::clear());
        // The row of the activity the detail shows stays the selected one.
        table.selectRow({0, m_shownRow}, false, oskit::ui::TableView::ScrollPosition::None);
        return cell;
    }
    if (&table == m_views.zztq_tableview.get() && row < m_zztqInfo.size() && row < m_listdata.size()) {
        auto cell = std::dynamic_pointer_cast<ZztqCell>(table.dequeueReusableCell(ZztqCell::kIdentifier, indexPath));
        if (!cell) {
            return std::make_shared<oskit::ui::TableViewCell>();
        }
        // Expired entries are pruned before the cell is added, so `m_rows` does not keep growing
        // with dead cells.
        m_zztqcell = cell;
        std::erase_if(m_rows, [](const std::weak_ptr<ZztqCell>& weak) { return weak.expired(); });
        m_rows.push_back(cell);
        cell->fillFromEntry(m_listdata[row]);
        cell->setSelectionStyle(oskit::ui::TableViewCell::SelectionStyle::None);
        cell->setBackgroundColor(oskit::ui::Color::clear());
        // The cell's delegate is a shared pointer to this controller.
        cell->setDelegate(std::static_pointer_cast<ResourcePavilion>(shared_from_this()));
        return cell;
    }
    return std::make_shared<oskit::ui::TableViewCell>();
}

void ResourcePavilion::didSelectRow(oskit::ui::TableView& table, oskit::ui::IndexPath indexPath) {
    // A tap on the other table, or on a row outside the list, is ignored.
    if (&table != m_views.zyg_left_tableview.get() || indexPath.row < 0 ||
        static_cast<std::size_t>(indexPath.row) >= m_zygleft.size()) {
        return;
    }
    if (auto cell = std::dynamic_pointer_cast<ZygLeftCell>(table.cellForRow(indexPath))) {
        cell->setZygpson(indexPath.row);
    }
    // The shown row is set before the request, so reloads while the request is pending keep this
    // row selected.
    m_shownRow = indexPath.row;
    getZygInfoData(m_zygleft[indexPath.row]["activity_id"], indexPath.row);
}

int ResourcePavilion::numberOfItems(oskit::ui::CollectionView&, int) {
    // The grid shows the sub-goods of the activity now shown; it is empty after `clearDetail`.
    return static_cast<int>(m_sublist.size());
}

oskit::ui::CollectionViewCellPtr ResourcePavilion::cellForItem(oskit::ui::CollectionView& view,
                                                               oskit::ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<ZygRigthCellCollectionViewCell>(
        view.dequeueReusableCell(ZygRigthCellCollectionViewCell::kIdentifier, indexPath));
    const std::size_t item = static_cast<std::size_t>(indexPath.row);
    // A failed dequeue, or an item past the sub-goods list, gets a blank cell.
    if (!cell || item >= m_sublist.size()) {
        return std::make_shared<oskit::ui::CollectionViewCell>();
    }
    cell->setZygRightMode(GroupModel::groupModelWithDict(m_sublist[item]));
    return cell;
}
