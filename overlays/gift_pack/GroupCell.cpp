#include "overlays/gift_pack/GroupCell.h"

#include <algorithm>

#include "oskit/ui/GestureRecognizer.h"
#include "oskit/ui/Screen.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/GiftCellViews.h"
#include "overlays/gift_pack/GiftPrice.h"

using oskit::text::Font;
using oskit::ui::Rect;

namespace {

// A frame drawn at another size than its picture keeps its rounded corners and border, as the
// picture stretched whole did not.
oskit::ui::ImagePtr stretchable(const oskit::ui::ImagePtr& frame) {
    return frame ? frame->resizableImage(oskit::ui::EdgeInsets{12, 12, 12, 12}) : nullptr;
}

}  // namespace

GroupCell::GroupCell(std::string reuseIdentifier)
    : TableViewCell(std::move(reuseIdentifier)),
      m_image3(stretchable(GiftBundle::picture("gm_store_prop_bg"))),
      m_imageItem(stretchable(GiftBundle::picture("gm_store_prop_normal_bg"))) {
    const double W = oskit::ui::Screen::main().size().width;
    const double S = W - 210;  // the stack's width
    // The row reports through its own controls; a tap elsewhere on it is no choice.
    setSelectionStyle(SelectionStyle::None);
    // The shop's frame shows between the row's plates.
    setBackgroundColor(oskit::ui::Color::clear());
    contentView().setBackgroundColor(oskit::ui::Color::clear());

    m_titleBg = GiftCellViews::plate(Rect(0, 0, W - 45, 25), "gm_store_rect_bg");
    m_bodyBg = GiftCellViews::plate(Rect(0, 27, W - 45, 80), "port_gm_store_lchl_item_bg");
    // The band names the pack, as the landscape row's does: an empty band left two packs that
    // differ only in their slots' items looking alike.
    m_titleLayout = GiftCellViews::label(Rect(2, 0, W - 45, 25), Font::named("Helvetica-Bold", 14),
                                         GiftCellViews::brown(), oskit::ui::TextAlignment::Center);
    m_titleBg->addSubview(m_titleLayout);
    contentView().addSubview(m_titleBg);
    contentView().addSubview(m_bodyBg);

    m_leftImgBj = std::make_shared<oskit::ui::View>(Rect(10, 5, 50, 50));
    m_leftImgBj->setContents(m_image3);
    m_leftImgBj->setClipsToBounds(true);
    m_leftImg = std::make_shared<oskit::ui::ImageView>();
    m_leftImg->setFrame(Rect(4, 4, 42, 42));
    m_rootNum = GiftCellViews::countLabel(Rect(0, 38, 44, 10));
    // Counts go over the icons, which would otherwise hide their badges.
    m_leftImgBj->addSubview(m_leftImg);
    m_leftImgBj->addSubview(m_rootNum);

    m_rootTitle = std::make_shared<JFLabel>(Rect(10, 60, 45, 10));
    m_rootTitle->setFont(Font::system(12));
    m_rootTitle->setTextAlignment(oskit::ui::TextAlignment::Center);
    m_rootTitle->setVerticalAlignment(JFLabel::kTop);

    m_plus = std::make_shared<oskit::ui::ImageView>(GiftBundle::picture("gm_store_add"));
    m_plus->setFrame(Rect(61, 20, 30, 30));

    // The slots are plain subviews of the stack: their frames place them, not the stack.
    m_stack = std::make_shared<oskit::ui::StackView>(Rect(95, 5, S, 70));
    m_stack->setAxis(oskit::ui::StackView::Axis::Horizontal);
    m_stack->setDistribution(oskit::ui::StackView::Distribution::FillEqually);
    m_stack->setSpacing(5);
    m_stack->setAlignment(oskit::ui::StackView::Alignment::Fill);
    // A slot's frame is a square the size of the pack's own goods frame, centred in its third of the
    // row: a wider row spaces the slots out rather than stretching them, so the icon fills its frame
    // and the count sits in the frame's corner badge.
    const double column = S / 3 - 5;
    const double side = std::min(column, 50.0);
    const double inset = (column - side) / 2;
    for (int n = 1; n <= 3; ++n) {
        Slot& slot = m_slots[static_cast<std::size_t>(n - 1)];
        slot.view = std::make_shared<oskit::ui::View>(Rect((n - 1) * S / 3, 1, column, 70));
        slot.frame = std::make_shared<oskit::ui::ImageView>(m_imageItem);
        slot.frame->setFrame(Rect(inset, 0, side, 50));
        slot.frame->setUserInteractionEnabled(true);
        slot.frame->addGestureRecognizer(std::make_shared<oskit::ui::TapGestureRecognizer>(
            [this, n](oskit::ui::GestureRecognizer&) { slotTapped(n); }));
        slot.name = GiftCellViews::label(Rect(0, 55, column, 10), Font::system(12), oskit::ui::Color::black(),
                                         oskit::ui::TextAlignment::Center);
        slot.name->setText(kEmptySlot);
        slot.count = GiftCellViews::countLabel(Rect(0, 38, 44, 10));
        slot.icon = std::make_shared<oskit::ui::ImageView>();
        slot.icon->setFrame(Rect(inset + 4, 4, side - 8, 42));
        slot.view->addSubview(slot.frame);
        slot.view->addSubview(slot.name);
        slot.view->addSubview(slot.icon);
        slot.view->addSubview(slot.count);
        m_stack->addSubview(slot.view);
    }

    m_button = GiftCellViews::buyButton(Rect(W - 116, 25, 65, 30), Font::named("Helvetica-Bold", 12));

    m_bodyBg->addSubview(m_rootTitle);
    m_bodyBg->addSubview(m_stack);
    m_bodyBg->addSubview(m_leftImgBj);
    m_bodyBg->addSubview(m_plus);
    m_bodyBg->addSubview(m_button);
}

const GroupCell::Slot& GroupCell::slotAt(int slot) const {
    return m_slots[static_cast<std::size_t>(std::clamp(slot, 1, 3) - 1)];
}

std::int32_t GroupCell::s_goodsid(int slot) const {
    return slot >= 1 && slot <= 3 ? slotAt(slot).goodsid : 0;
}

void GroupCell::setModel(const GroupModel& model) {
    m_model = model;
    m_titleLayout->setText(GiftBundle::text(model.title));
    GiftCellViews::setCount(*m_rootNum, GiftBundle::text(model.goodsnum), m_leftImgBj->bounds());
    m_rootTitle->setText(GiftBundle::text(model.goodsname));
    m_rootTitle->setTextColor(oskit::ui::Color::black());
    GiftCellViews::showIcon(*m_leftImg, model.icon);
    m_button->addTarget(this, &GroupCell::payBtnOnclick, oskit::ui::TouchUpInside);
    // The price the pack is ordered at, as money ("9.90元购买"; "30.00元" where the button is narrow).
    GiftCellViews::setBuyTitle(*m_button, GiftPrice::orderAmount(model.price), 12);

    // Every slot shows this row's choice. A record that carries only its latest choice (in the
    // item_goods_* fields) still shows that one in its slot.
    std::array<SlotChoice, 3> choices = model.item_slots;
    const std::int32_t latest = model.item_goods_pooot;
    if (latest >= 1 && latest <= 3 && choices[static_cast<std::size_t>(latest - 1)].isEmpty()) {
        choices[static_cast<std::size_t>(latest - 1)] = {
            model.item_goods_id.isAbsent() ? oskit::Value(0) : model.item_goods_id, model.item_goods_name,
            model.item_goods_ico, model.item_goods_num};
    }
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        showSlot(m_slots[i], choices[i]);
    }
}

void GroupCell::showSlot(Slot& slot, const SlotChoice& choice) {
    if (choice.isEmpty()) {
        slot.name->setText(kEmptySlot);
        slot.frame->setImage(m_imageItem);
        GiftCellViews::showIcon(*slot.icon, oskit::Value());
        slot.goodsid = 0;
        GiftCellViews::setCount(*slot.count, "", slot.frame->frame());
        return;
    }
    slot.name->setText(GiftBundle::text(choice.goodsname));
    slot.frame->setImage(m_image3);
    GiftCellViews::showIcon(*slot.icon, choice.icon);
    slot.goodsid = choice.goodsid.intValue();
    // The badge follows the frame's corner, however wide the slot is.
    GiftCellViews::setCount(*slot.count, GiftBundle::text(choice.goodsnum), slot.frame->frame());
}

void GroupCell::slotTapped(int slot) {
    auto delegate = m_delegate.lock();
    auto table = m_tableView.lock();
    if (!delegate || !table || superview() != table.get()) {
        return;
    }
    const Rect place = frame();
    const std::optional<oskit::ui::IndexPath> row = table->indexPathForRow({place.midX(), place.midY()});
    if (!row) {
        return;
    }
    delegate->showSelectMenu(*this, m_model.goodsid.intValue(), row->row, slot, s_goodsid(1), s_goodsid(2),
                             s_goodsid(3));
}

void GroupCell::payBtnOnclick(oskit::ui::Control&) {
    auto delegate = m_delegate.lock();
    if (!delegate) {
        return;
    }
    const std::string subids = "[" + std::to_string(s_goodsid(1)) + "," + std::to_string(s_goodsid(2)) + "," +
                               std::to_string(s_goodsid(3)) + "]";
    delegate->invoiceRecordsListCellBtnClick(
        *m_button, m_slots[0].name->text(), m_slots[1].name->text(), m_slots[2].name->text(), subids,
        std::to_string(m_model.goodsid.intValue()), GiftPrice::orderAmount(m_model.price));
}
