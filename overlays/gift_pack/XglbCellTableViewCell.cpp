/*
 * Builds a purchase-limited pack row: a plate holding a sideways goods strip, a title band, a red
 * time-left label and a buy button. The cell serves as its strip's data source and delegate.
 * setItemmodel stores the goods that numberOfItems and cellForItem read, and scrollViewDidScroll
 * records the offset that each set call restores after reloading. setXglbmodel keeps the ids and
 * order amount that the buy tap hands to the weakly held delegate.
 */
#include "overlays/gift_pack/XglbCellTableViewCell.h"

#include <cmath>

#include "oskit/foundation/WallClock.h"
#include "oskit/ui/Screen.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/GiftCellViews.h"
#include "overlays/gift_pack/GiftPrice.h"
#include "overlays/gift_pack/XglbItemColl.h"

using oskit::text::Font;
using oskit::ui::Rect;

namespace {

// Tiles 60 by 100 with 10 points between columns and a 10-point inset on every side, scrolling
// sideways.
oskit::ui::FlowLayout stripLayout() {
    oskit::ui::FlowLayout layout;
    layout.scrollDirection = oskit::ui::FlowLayout::Direction::Horizontal;
    layout.minimumLineSpacing = 10;
    layout.minimumInteritemSpacing = 0;
    layout.sectionInset = {10, 10, 10, 10};
    layout.itemSize = {60, 100};
    return layout;
}

}  // namespace

XglbCellTableViewCell::XglbCellTableViewCell(std::string reuseIdentifier)
    : TableViewCell(std::move(reuseIdentifier)) {
    const double W = oskit::ui::Screen::main().size().width;
    // The row reports through its own controls; a tap elsewhere on it is no choice.
    setSelectionStyle(SelectionStyle::None);
    m_backView = GiftCellViews::plate(Rect(0, 0, W - 42, 130), "port_gm_store_xglb_item_bg");
    m_collectionView = std::make_shared<oskit::ui::CollectionView>(Rect(), stripLayout());
    // The strip stops 100 points short of the plate's right edge (W - 142 against W - 42), which
    // leaves room for the time label and buy button placed at x = W - 142.
    m_collectionView->setFrame(Rect(0, 40, W - 142, 110));
    m_collectionView->setShowsHorizontalScrollIndicator(false);
    m_collectionView->setBackgroundColor(oskit::ui::Color::clear());
    m_collectionView->setDataSource(this);
    m_collectionView->setDelegate(this);
    m_collectionView->registerClass<XglbItemColl>(XglbItemColl::kReuseIdentifier);
    contentView().addSubview(m_backView);
    m_backView->addSubview(m_collectionView);

    m_titleBg = GiftCellViews::plate(Rect(0, 7, W - 42, 24), "gm_store_line_title_bg");
    m_title = GiftCellViews::label(Rect(0, 6, W - 42, 12), Font::named("Helvetica-Bold", 14),
                                   GiftCellViews::brown(), oskit::ui::TextAlignment::Center);
    m_titleBg->addSubview(m_title);
    m_endTime =
        GiftCellViews::label(Rect(W - 142, 50, 100, 15), Font::system(10), oskit::ui::Color{1, 0, 0, 1});
    GiftCellViews::darkPlate(*m_endTime);
    m_pay = GiftCellViews::buyButton(Rect(W - 142, 70, 80, 30), Font::system(12));
    m_pay->addTarget(this, &XglbCellTableViewCell::xglbBtnOnclick, oskit::ui::TouchUpInside);
    m_backView->addSubview(m_titleBg);
    m_backView->addSubview(m_endTime);
    m_backView->addSubview(m_pay);
}

void XglbCellTableViewCell::setItemmodel(const oskit::Value& goods) {
    // Anything but an array clears the list, so the strip shows no items.
    m_items = goods.isArray() ? goods.array() : std::vector<oskit::Value>();
    m_collectionView->reloadData();
    // Reapplying the saved offset keeps the strip where it was scrolled; calling
    // setCollectionViewOffsetX first picks another position.
    m_collectionView->setContentOffset({m_offsetX, 0});
}

void XglbCellTableViewCell::setXglbmodel(const XglbModel& model) {
    m_goodsId = model.root_goods_id.intValue();
    m_activityId = model.activity_id;
    m_amount = GiftPrice::orderAmount(model.price);
    m_endTime->setText(getHour(std::to_string(model.endtime), std::to_string(getNowTimeTimestamp3())));
    // A reused row's strip may still hold cells of the last row's (longer) list: it asks again.
    m_collectionView->reloadData();
    m_collectionView->setContentOffset({m_offsetX, 0});
    m_title->setText(GiftBundle::text(model.headtitle));
}

void XglbCellTableViewCell::xglbBtnOnclick(oskit::ui::Control&) {
    if (auto delegate = m_delegate.lock()) {
        delegate->xglbBuyItemClick(std::to_string(m_activityId), std::to_string(m_goodsId), m_amount);
    }
}

std::int64_t XglbCellTableViewCell::getNowTimeTimestamp3() {
    // The clock is floored to whole seconds before scaling, so the last three digits are always
    // 000: a now of 100.7 gives 100000.
    return static_cast<std::int64_t>(std::floor(oskit::WallClock::now())) * 1000;
}

std::string XglbCellTableViewCell::getHour(const std::string& endTime, const std::string& systemTime) {
    XglbModel end;
    // A scratch record lets secondsLeft do the millisecond check and the clamp at zero.
    end.endtime = oskit::Value(endTime).integerValue();
    const std::int64_t now = oskit::Value(systemTime).integerValue() / 1000;
    // left = 90061 gives "1天1小时1分": 90061 / 86400 = 1 day, 3661 / 3600 = 1 hour, 61 / 60 = 1
    // minute; leftover seconds are dropped.
    const std::int64_t left = end.secondsLeft(now);
    // Every whole day counts, also beyond a month.
    return std::to_string(left / 86400) + "天" + std::to_string(left % 86400 / 3600) + "小时" +
           std::to_string(left % 3600 / 60) + "分";
}

int XglbCellTableViewCell::numberOfItems(oskit::ui::CollectionView&, int) {
    return static_cast<int>(m_items.size());
}

oskit::ui::CollectionViewCellPtr XglbCellTableViewCell::cellForItem(oskit::ui::CollectionView& view,
                                                                    oskit::ui::IndexPath indexPath) {
    auto cell = view.dequeueReusableCell(XglbItemColl::kReuseIdentifier, indexPath);
    auto* item = dynamic_cast<XglbItemColl*>(cell.get());
    const auto index = static_cast<std::size_t>(indexPath.item());
    // The index check stops a stale index past a shortened list from reading beyond m_items; such
    // a cell is returned unfilled.
    if (item && index < m_items.size()) {
        item->setXglbitemmodel(XglbItemModel::XglbItemDict(m_items[index]));
    }
    return cell;
}

void XglbCellTableViewCell::scrollViewDidScroll(oskit::ui::ScrollView& scrollView) {
    // Kept so the next reload puts the strip back at the same spot.
    m_offsetX = scrollView.contentOffset().x;
}
