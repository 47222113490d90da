/*
 * Runs the landscape resource pavilion: it builds the views, wires the four tab buttons, both
 * wheels and the purchase helper, and starts on the resource tab. The resource tab loads the
 * activity list, then the detail of one activity, which fills the goods lines and the buy-or-claim
 * button and sets the ids and amount an order uses. m_hasRoot guards that button, and m_itemCrity
 * records the current tab so that toPop can reload it after a reward pop-up. Request replies come
 * through whileAlive, which is tied to the shared cell that the destructor clears. Closing
 * dismisses the whole presentation chain from its bottom.
 */
#include "overlays/resource_pavilion/ResourcePavilionView.h"

#include <algorithm>

#include "oskit/foundation/Log.h"
#include "oskit/ui/GestureRecognizer.h"
#include "oskit/ui/ImageLoader.h"
#include "oskit/ui/LayoutConstraint.h"
#include "oskit/ui/Toast.h"
#include "oskit/ui/Window.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/GroupModel.h"
#include "overlays/gift_pack/PopLandesDialog.h"
#include "overlays/gift_pack/UIColorAddition.h"
#include "overlays/resource_pavilion/PavilionEntries.h"
#include "overlays/resource_pavilion/PavilionPurchase.h"
#include "overlays/resource_pavilion/PavilionRequests.h"
#include "overlays/resource_pavilion/WhileAlive.h"
#include "overlays/resource_pavilion/ZygLeftModel.h"
#include "overlays/resource_pavilion/ZyglandesLeftCell.h"

using Wheel = PavilionWheels::Wheel;

namespace {

// How long a refused order's message stays.
constexpr double kMessageSeconds = 2.0;

// "name*count " for each goods entry, joined with nothing between.
std::string goodsLine(const oskit::Value& name, const oskit::Value& count) {
    return name.description() + "*" + count.description() + " ";
}

// Gives the list's first element, or a shared default Value when the input is not an array or is
// empty, so callers can index the result without checking it first.
const oskit::Value& first(const oskit::Value& list) {
    static const oskit::Value kNone;
    return list.isArray() && list.count() > 0 ? list.at(0) : kNone;
}

}  // namespace

// m_self is a shared cell that holds this controller's address; callbacks made by whileAlive share
// it, so they outlive the controller without owning it.
ResourcePavilionView::ResourcePavilionView() : m_self(std::make_shared<ResourcePavilionView*>(this)) {}

// Clearing the cell lets a reply that arrives after destruction find no controller to call into.
ResourcePavilionView::~ResourcePavilionView() {
    *m_self = nullptr;
}

std::function<void(const oskit::Value&)> ResourcePavilionView::whileAlive(
    std::function<void(ResourcePavilionView&, const oskit::Value&)> then) {
    return ::whileAlive(m_self, std::move(then));
}

void ResourcePavilionView::viewDidLoad() {
    ViewController::viewDidLoad();
    m_views = LandscapePavilionViews::build(view());
    m_itemCrity = kResources;
    // The purchase lives in this controller, so its hooks' raw pointer never outlives it.
    m_purchase = std::make_unique<PavilionPurchase>(PavilionPurchase::Hooks{
        [this] { choseImage(); }, [this](const std::string& message) { showToast(message, kMessageSeconds); }});

    // When a wheel grants prizes, its first hook opens the type-2 pop-up, and its messages become
    // toasts for the time the wheel gives; the second hook is left empty.
    m_wheels = std::make_unique<PavilionWheels>(
        PavilionWheels::Form::Landscape,
        PavilionWheels::Hooks{[this](const oskit::Value&) { toPop(2); }, {},
                              [this](const std::string& message, double seconds) { showToast(message, seconds); }});
    // Both wheels are wired the same way: d_lc draws once, w_lc draws five times, and a tap on gz
    // opens that wheel's odds, presented from this controller.
    for (Wheel wheel : {Wheel::Welfare, Wheel::Super}) {
        const LandscapeWheelViews& w = wheel == Wheel::Welfare ? m_views.flzp : m_views.cjzp;
        PavilionWheels::Views views;
        views.disc = w.bs_d;
        views.background = w.zp_bg;
        views.drawsLeft = w.ysbj_key_num_label;
        views.winners = w.hjxx_label;
        m_wheels->attach(wheel, views);
        w.d_lc->addAction([this, wheel](oskit::ui::Control&) { m_wheels->tapDraw(wheel, 1); },
                          oskit::ui::TouchUpInside);
        w.w_lc->addAction([this, wheel](oskit::ui::Control&) { m_wheels->tapDraw(wheel, 5); },
                          oskit::ui::TouchUpInside);
        w.gz->addGestureRecognizer(std::make_shared<oskit::ui::TapGestureRecognizer>(
            [this, wheel](oskit::ui::GestureRecognizer&) { m_wheels->openOdds(wheel, *this); }));
    }
    m_views.rootColse->addGestureRecognizer(std::make_shared<oskit::ui::TapGestureRecognizer>(
        [this](oskit::ui::GestureRecognizer&) { choseImage(); }));
    m_views.ZygBtnPay->addAction([this](oskit::ui::Control&) { zyglqOnclick(); }, oskit::ui::TouchUpInside);
    m_views.ZygBtn->addAction([this](oskit::ui::Control&) { ZygBtn_onclick(); }, oskit::ui::TouchUpInside);
    m_views.FlzpBtn->addAction([this](oskit::ui::Control&) { FlzpBtn_onclick(); }, oskit::ui::TouchUpInside);
    m_views.CjzpBtn->addAction([this](oskit::ui::Control&) { CjzpBtn_onclick(); }, oskit::ui::TouchUpInside);
    m_views.ZztqpBtn->addAction([this](oskit::ui::Control&) { ZztqpBtn_onclick(); },
                                oskit::ui::TouchUpInside);
    // The grid and the table must have this controller as data source and delegate, and their cell
    // classes registered, before getZygData can trigger a reload.
    oskit::ui::CollectionView& activities = *m_views.ZygrightCollection;
    activities.setDataSource(this);
    activities.setDelegate(this);
    activities.registerClass<ZyglandesLeftCell>(ZyglandesLeftCell::kIdentifier);
    oskit::ui::TableView& privileges = *m_views.zztq_tableview;
    privileges.setDataSource(this);
    privileges.setDelegate(this);
    privileges.registerClass<ZztqLandsCell>(ZztqLandsCell::kIdentifier);
    // The first load matches m_itemCrity, which was set to kResources just above.
    getZygData();
}

void ResourcePavilionView::showTab(int number) {
    m_views.showTab(number);
}

void ResourcePavilionView::ZygBtn_onclick() {
    m_itemCrity = kResources;
    showTab(kResources);
    getZygData();
}

void ResourcePavilionView::FlzpBtn_onclick() {
    m_itemCrity = kWelfareWheel;
    showTab(kWelfareWheel);
    m_wheels->load(Wheel::Welfare);
}

void ResourcePavilionView::CjzpBtn_onclick() {
    m_itemCrity = kSuperWheel;
    showTab(kSuperWheel);
    m_wheels->load(Wheel::Super);
}

// m_itemCrity must name the privileges tab before a pop-up ends, because toPop uses it to pick
// which tab to reload.
void ResourcePavilionView::ZztqpBtn_onclick() {
    showTab(kPrivileges);
    getzztqData();
    m_itemCrity = kPrivileges;
}

void ResourcePavilionView::getZygData() {
    PavilionRequests::getZygData(
        whileAlive([](ResourcePavilionView& self, const oskit::Value& data) { self.onZygList(data); }));
}

void ResourcePavilionView::onZygList(const oskit::Value& data) {
    // The list keeps only the dictionary entries of data["list"]; the grid's item count and its
    // cells both come from this vector.
    m_zygleft = PavilionEntries::dictionaries(data["list"]);
    oskit::nsLogDebug("%s", data.description().c_str());
    // An empty list leaves the detail as it was: there is no first activity to show.
    if (m_zygleft.empty()) {
        return;
    }
    m_views.ZygBtnPay->setTitle(ZygLeftModel::shownPrice(m_zygleft[0]["price"]) + "元购买");
    // Until the first activity's detail comes, the button shows that activity's price: a tap
    // meanwhile must not order the activity shown before at another price.
    m_hasRoot = false;
    m_views.ZygrightCollection->reloadData();
    // The first activity's detail is requested here; later ones are requested by highlighting an
    // item in the grid.
    getZygInfoData(m_zygleft[0]["activity_id"]);
}

// activityId is captured by value, so each reply is paired with the id it was requested for. When
// several requests are pending, the reply that arrives last decides what is shown and what an
// order uses.
void ResourcePavilionView::getZygInfoData(const oskit::Value& activityId) {
    PavilionRequests::getZygInfoData(
        activityId, whileAlive([activityId](ResourcePavilionView& self, const oskit::Value& data) {
            self.onZygInfo(activityId, data);
        }));
}

void ResourcePavilionView::onZygInfo(const oskit::Value& activityId, const oskit::Value& data) {
    m_zygDic = data;
    const oskit::Value& root = first(data["rootlist"]);
    m_views.title_vip_jy->setText(data["activity_intro"].description());
    // A detail without root goods shows its lines empty and keeps nothing to claim or order.
    m_views.zyg_info_title->setText(root ? root["title"].description() : std::string());
    m_views.zyg_info_ljlq_info->setText(root ? goodsLine(root["title"], root["goodsnum"]) : std::string());
    m_activityId = activityId;
    // The goods id becomes the decimal text of the entry's integer value, for example 1024 gives
    // "1024".
    m_goodsId = root ? std::to_string(root["goodsid"].intValue()) : std::string();
    m_amount = root ? PavilionPurchase::amountText(root["price"]) : std::string();
    m_hasRoot = static_cast<bool>(root);
    // The previous activity's picture is cleared first, and a new one is requested only when icon
    // is a non-empty string, so an activity without an icon shows none.
    m_views.zyg_info_img->setImage(nullptr);
    if (root && root["icon"].isString() && !root["icon"].string().empty()) {
        oskit::ui::ImageLoader::shared().setImage(*m_views.zyg_info_img, root["icon"].string(), nullptr);
    }
    // Each sublist entry adds "name*count ". For example, entries {A,2} and {B,1} give "A*2 B*1 ".
    std::string sub;
    if (data["sublist"].isArray()) {
        for (const oskit::Value& entry : data["sublist"].array()) {
            sub += goodsLine(entry["goodsname"], entry["goodsnum"]);
        }
    }
    m_views.zyg_info_mrlq_info->setText(sub);

    const int isBuy = data["is_buy"].intValue();
    const int isReceive = data["is_receive"].intValue();
    oskit::ui::Button& pay = *m_views.ZygBtnPay;
    const oskit::ui::Color brown = UIColorAddition::colorWithRed(132, 53, 21);
    // Each detail starts from the button's first look, so a pair not listed below shows nothing of
    // the activity shown before.
    pay.setTitle("购买");
    pay.setBackgroundImage(GiftBundle::picture("gm_resource_button_bg"));
    pay.setTitleColor(brown);
    pay.setUserInteractionEnabled(true);
    // (1,1): bought and claimed, so the button is greyed out and takes no taps. (1,0) shows the
    // one-tap claim and (0,0) the buy-and-claim title. Any other pair, such as (0,1), keeps the
    // reset look above.
    if (isBuy == 1 && isReceive == 1) {
        pay.setTitle("已领取");
        pay.setBackgroundImage(GiftBundle::picture("gm_resource_button_bg_normal"));
        pay.setTitleColor(oskit::ui::Color::black());
        pay.setUserInteractionEnabled(false);
    } else if ((isBuy == 1 && isReceive == 0) || (isBuy == 0 && isReceive == 0)) {
        pay.setTitle(isBuy == 1 ? "一键领取" : "购买领取");
        pay.setBackgroundImage(GiftBundle::picture("gm_resource_button_bg"));
        pay.setTitleColor(brown);
        pay.setUserInteractionEnabled(true);
    }
    m_views.title_zyg_zp_num->setText("领取后，每日福利转盘次数*" + data["turntable_num"].description() + " ");
}

void ResourcePavilionView::getzztqData() {
    PavilionRequests::getzztqData(whileAlive([](ResourcePavilionView& self, const oskit::Value& data) {
        self.m_listdata = PavilionEntries::dictionaries(data["list"]);
        self.m_views.zztq_tableview->reloadData();
    }));
}

void ResourcePavilionView::zyglqOnclick() {
    // m_hasRoot is false both while a new list's first detail is pending and when a detail has no
    // root goods.
    if (!m_hasRoot) {
        // No detail with main goods yet: nothing to order or claim.
        return;
    }
    // A nonzero is_buy tells the purchase that the activity is already bought. The last argument
    // is the claim step that buyOrClaim runs when it claims instead of ordering.
    m_purchase->buyOrClaim(m_zygDic["is_buy"].intValue() != 0, m_activityId, m_goodsId, m_amount,
                           [this] { receiveSourceGift(); });
}

void ResourcePavilionView::receiveSourceGift() {
    PavilionRequests::receiveSourceGift(m_activityId, whileAlive([](ResourcePavilionView& self, const oskit::Value& data) {
        // The goods list has to be stored before toPop(1), which reads m_popgift.
        self.m_popgift = data["goodslist"];
        self.toPop(1);
    }));
}

void ResourcePavilionView::zztqItemImageClick(const ZztqModel& model) {
    const std::optional<oskit::Value> root = model.mainGoods();
    oskit::nsLogDebug("---99--%s", root ? root->description().c_str() : "no main goods");
    // The row's activity id is copied into the claim step, so a reload of the table before the
    // claim does not change which privilege is claimed.
    m_purchase->buyOrClaim(model, [this, activityId = model.activity_id] { ReceivePrivilegeGif(activityId); });
}

void ResourcePavilionView::ReceivePrivilegeGif(const oskit::Value& activityId) {
    PavilionRequests::ReceivePrivilegeGif(activityId, whileAlive([](ResourcePavilionView& self, const oskit::Value& data) {
        self.m_popgift = data["goodslist"];
        self.toPop(1);
    }));
}

int ResourcePavilionView::numberOfItems(oskit::ui::CollectionView&, int) {
    return static_cast<int>(m_zygleft.size());
}

oskit::ui::CollectionViewCellPtr ResourcePavilionView::cellForItem(oskit::ui::CollectionView& view,
                                                                   oskit::ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<ZyglandesLeftCell>(
        view.dequeueReusableCell(ZyglandesLeftCell::kIdentifier, indexPath));
    const std::size_t item = static_cast<std::size_t>(indexPath.row);
    // If the dequeued cell has the wrong class or the index is out of range, a blank cell is
    // returned, so the grid still gets a cell.
    if (!cell || indexPath.row < 0 || item >= m_zygleft.size()) {
        return std::make_shared<oskit::ui::CollectionViewCell>();
    }
    cell->setZyglbmodel(GroupModel::groupModelWithDict(m_zygleft[item]));
    return cell;
}

std::optional<oskit::ui::Size> ResourcePavilionView::sizeForItem(oskit::ui::CollectionView&, oskit::ui::IndexPath) {
    return oskit::ui::Size{95, 95};
}

// Touching an activity loads its detail as soon as it is highlighted, without waiting for a
// selection. The range check skips stale index paths.
void ResourcePavilionView::didHighlightItem(oskit::ui::CollectionView&, oskit::ui::IndexPath indexPath) {
    if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < m_zygleft.size()) {
        getZygInfoData(m_zygleft[static_cast<std::size_t>(indexPath.row)]["activity_id"]);
    }
}

int ResourcePavilionView::numberOfRows(oskit::ui::TableView&, int) {
    return static_cast<int>(m_listdata.size());
}

oskit::ui::TableViewCellPtr ResourcePavilionView::cellForRow(oskit::ui::TableView& table,
                                                             oskit::ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<ZztqLandsCell>(table.dequeueReusableCell(ZztqLandsCell::kIdentifier, indexPath));
    const std::size_t row = static_cast<std::size_t>(indexPath.row);
    if (!cell || indexPath.row < 0 || row >= m_listdata.size()) {
        return std::make_shared<oskit::ui::TableViewCell>();
    }
    // m_zztqcell holds, weakly, the cell filled most recently.
    m_zztqcell = cell;
    cell->fillFromEntry(m_listdata[row]);
    cell->setSelectionStyle(oskit::ui::TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(oskit::ui::Color::clear());
    // The cell's delegate comes from shared_from_this, so this controller must be owned by a
    // shared_ptr, as the registry's factory makes it.
    cell->setDelegate(std::dynamic_pointer_cast<ZztqLandsCellDelegate>(shared_from_this()));
    // Dropped cells are removed first. Then a reused cell found in m_constrained skips the block
    // below, so each cell gets its constraints only once. For example, a table that reuses 4 cells
    // across 10 rows makes constraints 4 times.
    std::erase_if(m_constrained, [](const std::weak_ptr<ZztqLandsCell>& weak) { return weak.expired(); });
    const bool constrained = std::any_of(m_constrained.begin(), m_constrained.end(),
                                         [&](const std::weak_ptr<ZztqLandsCell>& weak) { return weak.lock() == cell; });
    if (!constrained) {
        m_constrained.push_back(cell);
        oskit::ui::View& root = cell->root_view();
        oskit::ui::View& pane = *m_views.rootZztqView;
        // The row is as wide as the privileges pane and 135 points tall. The button is 120 by 40,
        // 47 points below the row's top and 10 points in from its right edge.
        root.makeConstraints([&](oskit::ui::ConstraintMaker& make) {
            make.width().equalTo(pane.widthAnchor());
            make.height().equalTo(135);
        });
        oskit::ui::Button& button = cell->btn_isbug();
        button.makeConstraints([&](oskit::ui::ConstraintMaker& make) {
            make.size().equalTo(oskit::ui::Size{120, 40});
            make.top().equalTo(root.topAnchor()).offset(47);
            make.right().equalTo(root.rightAnchor()).offset(-10);
        });
        // The count-down stands over the button, as in portrait: placed from the screen's width it
        // would lie past the pane's right edge, out of sight.
        cell->djs_label().makeConstraints([&](oskit::ui::ConstraintMaker& make) {
            make.size().equalTo(oskit::ui::Size{100, 15});
            make.centerX().equalTo(button.centerXAnchor());
            make.bottom().equalTo(button.topAnchor()).offset(-5);
        });
    }
    return cell;
}

void ResourcePavilionView::toPop(std::int32_t type) {
    // Without a window, or without a root controller, no pop-up is shown, but the current tab
    // below is still reloaded.
    oskit::ui::Window* window = this->window();
    if (window && window->rootViewController()) {
        oskit::ui::ViewController* top = window->rootViewController();
        // The pop-up is presented from the topmost controller in the chain, because a controller
        // that already presents another cannot present a second one.
        while (top->presentedViewController()) {
            top = top->presentedViewController();
        }
        // Type 1 shows the claimed goods stored in m_popgift. Any other type shows the prizes in
        // the wheels' zpDateArray.
        auto pop = std::make_shared<PopLandesDialog>();
        if (type == 1) {
            pop->setItemdataArray(m_popgift);
            pop->setType(1);
        } else {
            pop->setType(2);
            pop->setItemdataArray(m_wheels->zpDateArray());
        }
        pop->view().setBackgroundColor(oskit::ui::Color::black().withAlpha(0.5));
        pop->setModalPresentationStyle(oskit::ui::ModalPresentationStyle::OverCurrentContext);
        top->present(pop, true);
    }
    // The reload follows the tab in m_itemCrity; any value outside the four tabs reloads nothing.
    switch (m_itemCrity) {
        case kResources:
            getZygData();
            break;
        case kWelfareWheel:
            m_wheels->load(Wheel::Welfare);
            break;
        case kSuperWheel:
            m_wheels->load(Wheel::Super);
            break;
        case kPrivileges:
            getzztqData();
            break;
        default:
            break;
    }
}

void ResourcePavilionView::showToast(const std::string& message, double seconds) {
    // When the controller has no window, the message is dropped.
    if (oskit::ui::Window* window = this->window()) {
        oskit::ui::Toast::show(*window, message, seconds);
    }
}

void ResourcePavilionView::choseImage() {
    oskit::ui::ViewController* root = this;
    // Climbing to the controller at the bottom of the presentation chain and dismissing from there
    // closes everything above it, including any open pop-up.
    while (root->presentingViewController()) {
        root = root->presentingViewController();
    }
    root->dismiss(true);
}
