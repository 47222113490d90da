/*
 * Builds a privilege row from fixed frames, fills it from one activity record and runs its
 * count-down. The constructor lays out the panel, the prize area, the goods labels, the count-down
 * label and the button, then applies the creation look. setMZztqdate returns to that look, fills
 * the texts, computes a deadline and starts a repeating one-second timer whose ticks call
 * activeCountDownAction. Each tick recomputes the seconds left and chooses the button and the
 * label's visibility from the buy and claim flags. When time runs out, the tick stops the timer.
 */
#include "overlays/resource_pavilion/ZztqRow.h"

#include "oskit/foundation/Log.h"
#include "oskit/foundation/WallClock.h"
#include "oskit/ui/ImageLoader.h"
#include "oskit/ui/Screen.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/UIColorAddition.h"
#include "overlays/resource_pavilion/HCCountdown.h"
#include "overlays/resource_pavilion/PavilionEntries.h"
#include "overlays/resource_pavilion/PavilionLook.h"

using oskit::ui::Rect;

namespace {

// Makes one label with its font, colour and alignment; callers set the text.
std::shared_ptr<oskit::ui::Label> line(Rect frame, const oskit::text::Font& font, const oskit::ui::Color& colour,
                                       oskit::ui::TextAlignment alignment) {
    auto label = std::make_shared<oskit::ui::Label>(frame);
    label->setFont(font);
    label->setTextColor(colour);
    label->setTextAlignment(alignment);
    return label;
}

oskit::ui::Color khaki() {
    return UIColorAddition::colorWithRed(183, 155, 107);
}

// "name x  count " of a goods entry.
std::string goodsLine(const oskit::Value& goods) {
    return GiftBundle::text(goods["goodsname"]) + "x  " + GiftBundle::text(goods["goodsnum"]) + " ";
}

}  // namespace

ZztqRow::ZztqRow(std::string reuseIdentifier, double rootWidth, oskit::RunLoop& loop,
                 std::optional<double> screenWidth)
    : TableViewCell(std::move(reuseIdentifier)), m_loop(loop) {
    using oskit::ui::TextAlignment;
    // w places only the count-down label and the button, both measured from the right. For
    // example, with w = 375 the label spans 195 to 295 and the button 205 to 285, so they end 80
    // and 90 points before the edge. The portrait panel's width is also w less 80.
    const double w = screenWidth.value_or(oskit::ui::Screen::main().size().width);
    const oskit::ui::Color brown = PavilionLook::brown();
    // The panel is 135 high. Its width comes from the form: the screen width less 80 in portrait,
    // a fixed width in landscape.
    m_rootView = std::make_shared<oskit::ui::View>(Rect(0, 0, rootWidth, 135));
    PavilionLook::panel(*m_rootView, "port_gm_resource_zztq_item_bg");
    m_titleViewBg = std::make_shared<oskit::ui::View>(Rect(5, 10, 110, 30));
    PavilionLook::panel(*m_titleViewBg, "port_gm_resource_zztq_item_line");
    m_titleLabel = line(Rect(0, 7, 110, 15), PavilionLook::bold(11), brown, TextAlignment::Center);
    m_logoViewBg = std::make_shared<oskit::ui::View>(Rect(17, 40, 85, 85));
    PavilionLook::panel(*m_logoViewBg, "port_gm_resource_zztq_item_porp");
    m_goodsnameLabel = line(Rect(1, 0, 85, 15), PavilionLook::bold(10), brown, TextAlignment::Center);
    m_goodsIcon = std::make_shared<oskit::ui::ImageView>();
    m_goodsIcon->setFrame(Rect(23, 25, 40, 40));
    m_ljlqLabel = line(Rect(117, 35, 100, 15), oskit::text::Font::system(12), brown, TextAlignment::Left);
    m_ljlqLabel->setText("立即领取");
    m_rootGoodsnameLabel = line(Rect(117, 48, 100, 15), PavilionLook::bold(11), khaki(), TextAlignment::Left);
    m_mrlqLabel = line(Rect(117, 63, 100, 15), oskit::text::Font::system(12), brown, TextAlignment::Left);
    m_mrlqLabel->setText("每日领取");
    m_sublistGoodsnameLabel = line(Rect(117, 79, 100, 55), PavilionLook::bold(11), khaki(), TextAlignment::Left);
    m_sublistGoodsnameLabel->setNumberOfLines(0);
    m_sublistGoodsnameLabel->setLineBreakMode(oskit::ui::LineBreak::WordWrap);
    m_djsLabel = line(Rect(w - 180, 50, 100, 15), oskit::text::Font::system(9), oskit::ui::Color{1, 0, 0, 1},
                      TextAlignment::Center);
    m_btnIsbug = std::make_shared<oskit::ui::Button>(Rect(w - 170, 70, 80, 30));
    m_btnIsbug->setFont(PavilionLook::bold(12));
    // The row owns the button: the action never outlives the row.
    m_btnIsbug->addAction([this](oskit::ui::Control&) { zztqBtnOnclick(); }, oskit::ui::TouchUpInside);
    // The button and the count-down start in the look that every fill returns to.
    setCreationLook();

    contentView().addSubview(m_rootView);
    m_rootView->addSubview(m_titleViewBg);
    m_titleViewBg->addSubview(m_titleLabel);
    m_rootView->addSubview(m_logoViewBg);
    m_logoViewBg->addSubview(m_goodsnameLabel);
    m_logoViewBg->addSubview(m_goodsIcon);
    // These views sit directly on the panel, not inside the title or prize areas.
    for (const auto& view : {std::static_pointer_cast<oskit::ui::View>(m_ljlqLabel),
                             std::static_pointer_cast<oskit::ui::View>(m_rootGoodsnameLabel),
                             std::static_pointer_cast<oskit::ui::View>(m_mrlqLabel),
                             std::static_pointer_cast<oskit::ui::View>(m_sublistGoodsnameLabel),
                             std::static_pointer_cast<oskit::ui::View>(m_djsLabel),
                             std::static_pointer_cast<oskit::ui::View>(m_btnIsbug)}) {
        m_rootView->addSubview(view);
    }
}

// The timer's block captures this row, so the timer is invalidated before the row is destroyed.
ZztqRow::~ZztqRow() {
    setTime();
}

// Sets the generic buy text on the enabled background and shows the count-down. A row keeps this
// look until a tick finds a flag pair it handles.
void ZztqRow::setCreationLook() {
    PavilionLook::setButton(*m_btnIsbug, kBuy, PavilionLook::kButtonBg, PavilionLook::brown(), true);
    m_djsLabel->setHidden(false);
}

void ZztqRow::setMZztqdate(const ZztqModel& model) {
    m_model = model;
    oskit::nsLogDebug("%s", GiftBundle::text(model.title).c_str());
    // The previous record's timer is stopped first, so no earlier timer keeps ticking into the new
    // record.
    setTime();
    oskit::nsLogDebug("%d", m_isTime);
    // Both flags must be set before the first tick at the end of this method, because the tick
    // reads them.
    m_isBuy = model.isBuy();
    m_isReceive = model.isReceive();
    setCreationLook();

    // A record without main goods shows no prize (the controller refuses to order it).
    const std::optional<oskit::Value> root = model.mainGoods();
    // Without main goods, the name, the icon source and the immediate-goods line all become empty.
    m_goodsnameLabel->setText(root ? GiftBundle::text((*root)["goodsname"]) : std::string());
    oskit::ui::ImageLoader::shared().setImage(*m_goodsIcon, root ? GiftBundle::text((*root)["icon"]) : std::string(),
                                              nullptr);
    m_rootGoodsnameLabel->setText(root ? goodsLine(*root) : std::string());
    std::string daily;
    // Each daily goods entry adds its own newline-ended line. For example, goodsname "Gem" with
    // goodsnum 5 gives "Gemx  5 \n". The label wraps to as many lines as the list needs.
    for (const oskit::Value& goods : PavilionEntries::dictionaries(model.sublist)) {
        const std::string entry = goodsLine(goods) + "\n";
        oskit::nsLogDebug("%s", goodsLine(goods).c_str());
        daily += entry;
    }
    m_sublistGoodsnameLabel->setText(daily);

    // The deadline is computed once per fill from the current time and the record's end. Ticks
    // only compare it with the clock.
    m_deadline =
        HCCountdown::deadlineFrom(HCCountdown::timeStampWithDate(oskit::WallClock::now()), model.endTime());
    // setTime above has already invalidated any previous timer, so replacing the pointer leaves
    // only this one running.
    m_activeTimer =
        oskit::Timer::scheduled(m_loop, 1.0, true, [this](oskit::Timer&) { activeCountDownAction(); });
    // The first tick runs before the fill returns, so the row never shows a blank count-down.
    activeCountDownAction();
}

// Only the title is used. The entry's id, logo and price are accepted but not shown.
void ZztqRow::getDataroot(const oskit::Value&, const oskit::Value&, const oskit::Value&, const oskit::Value& title) {
    const std::string text = GiftBundle::text(title);
    oskit::nsLogDebug("%s", text.c_str());
    m_titleLabel->setText(text);
}

// s is the whole seconds left, computed fresh from the deadline and the current time. Flag pairs:
// 1/1 is claimed, 1/0 is bought, 0/0 is open. Any other pair, such as 0/1, leaves the button as it
// is.
void ZztqRow::activeCountDownAction() {
    const std::int64_t s = HCCountdown::secondsShown(static_cast<double>(m_deadline), oskit::WallClock::now());
    const oskit::ui::Color brown = PavilionLook::brown();
    const bool claimed = m_isBuy == 1 && m_isReceive == 1;
    const bool bought = m_isBuy == 1 && m_isReceive == 0;
    const bool open = m_isBuy == 0 && m_isReceive == 0;
    // While time remains, the claimed state shows a disabled black-text button and hides the
    // count-down. The open state shows the count-down with an enabled button. The bought state
    // hides the count-down and enables the button with the claim text.
    if (s > 0) {
        m_djsLabel->setText(HCCountdown::privilegeText(s));
        if (claimed) {
            m_djsLabel->setHidden(true);
            PavilionLook::setButton(*m_btnIsbug, "已领取", PavilionLook::kButtonBgNormal, oskit::ui::Color::black(),
                                    false);
        } else if (open) {
            m_djsLabel->setHidden(false);
            PavilionLook::setButton(*m_btnIsbug, "购买领取", PavilionLook::kButtonBg, brown, true);
        } else if (bought) {
            m_djsLabel->setHidden(true);
            PavilionLook::setButton(*m_btnIsbug, "一键领取", PavilionLook::kButtonBg, brown, true);
        }
        return;
    }
    // Time is up: the count text is cleared and the timer stopped, so this branch runs at most
    // once per fill. Open and bought both end on the same enabled text, and the label keeps
    // whatever visibility it had.
    m_djsLabel->setText("");
    setTime();
    if (claimed) {
        PavilionLook::setButton(*m_btnIsbug, "已领取", PavilionLook::kButtonBgNormal, oskit::ui::Color::black(), false);
    } else if (bought || open) {
        PavilionLook::setButton(*m_btnIsbug, "一键领取", PavilionLook::kButtonBg, brown, true);
    }
}

// The timer is moved out before being invalidated, so m_activeTimer is already null and counting()
// is false while invalidate runs. With no timer, the call does nothing.
void ZztqRow::setTime() {
    if (m_activeTimer) {
        std::shared_ptr<oskit::Timer> timer = std::move(m_activeTimer);
        timer->invalidate();
    }
}

// The model passed on is the one stored by the last fill.
void ZztqRow::zztqBtnOnclick() {
    buttonTapped(m_model);
}

// The title label shows the entry-level title from getDataroot. The title inside activity_info is
// only logged.
void ZztqRow::fillFromEntry(const oskit::Value& entry) {
    setMZztqdate(ZztqModel::ZztqDict(entry["activity_info"]));
    getDataroot(entry["activity_id"], entry["logo"], entry["price"], entry["title"]);
}
