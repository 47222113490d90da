/*
 * Builds and lays out a booking-list row. The constructor makes every subview once, and setModel
 * fills them from a DVSuOrderModel, showing or hiding each welfare tag and the discount badge.
 * layoutSubviews then places them, narrowing the name so it stops short of the badge. The three
 * tag labels are not kept as fields: they are found again through their view tags, so those tags
 * must stay unique within the content view.
 */
#include "platform_sdk/usercenter/DVSuOrderCell.h"

#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageViewDVExtension.h"
#include "platform_sdk/core/UIViewExtension.h"

using namespace oskit::ui;

namespace {

constexpr double kOrderCellInset = 15;
constexpr double kIconSide = 60;
constexpr double kOrderCellTagHeight = 18;
constexpr double kTagGap = 6;
constexpr double kOrderCellBadgeHeight = 20;
// The tags' own colours, in tag order.
constexpr const char* kTagColors[DVSuOrderCell::kTagCount] = {"#6137E7", "#FF6A4D", "#2DB87D"};

// Every label in the cell is made here with a font and a text colour; frames come later from
// layoutSubviews.
std::shared_ptr<Label> label(const Font& font, const char* colour) {
    auto made = std::make_shared<Label>();
    made->setFont(font);
    made->setTextColor(UIColorDVHex::colorWithHexString(colour));
    return made;
}

}  // namespace

DVSuOrderCell::DVSuOrderCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {
    m_iconView = std::make_shared<ImageView>();
    m_iconView->setCornerRadius(12);
    m_iconView->setClipsToBounds(true);
    m_nameL = label(Font::boldSystem(15), "#333333");
    m_showL = label(Font::system(12), "#999999");
    m_tagL = label(Font::system(11), "#FFFFFF");
    // The badge starts hidden and is shown only when setModel finds a non-empty box_discount.
    m_tagL->setBackgroundColor(UIColorDVHex::colorWithHexString("#FF6A4D"));
    m_tagL->setHidden(true);
    for (const auto& part : std::initializer_list<ViewPtr>{m_iconView, m_nameL, m_showL, m_tagL}) {
        contentView().addSubview(part);
    }
    // Tag i gets view tag kFirstTagViewTag + i (10, 11, 12), which is how tagLabel finds it again.
    // Each tag starts hidden, so layoutSubviews gives it no width.
    for (int i = 0; i < kTagCount; ++i) {
        auto tag = label(Font::system(10), kTagColors[i]);
        tag->setTag(kFirstTagViewTag + i);
        tag->setBorder(1, UIColorDVHex::colorWithHexString(kTagColors[i]));
        tag->setCornerRadius(3);
        tag->setHidden(true);
        contentView().addSubview(tag);
    }
}

Label& DVSuOrderCell::tagLabel(int index) {
    // The cast assumes the view with that tag is one of the labels made in the constructor; an
    // index outside 0-2 looks up a different tag.
    return static_cast<Label&>(*contentView().viewWithTag(kFirstTagViewTag + index));
}

void DVSuOrderCell::setModel(const DVSuOrderModel& model) {
    m_model = model;
    UIImageViewDVExtension::setGameIconWithUrlStr(*m_iconView, model.pic1, "dv_tab_gamePlace.png");
    m_nameL->setText(model.gamename);
    // Fields are joined with single spaces, so an empty field leaves a doubled space rather than
    // being dropped.
    m_showL->setText(model.welfare + " " + model.gamesize + " " + model.downloadnum + "人在玩");
    // Every tag is rewritten, not only the used ones, because cells are reused. After a row with
    // three tags, a row with one tag clears and hides tags 1 and 2; otherwise they would keep the
    // old text. Shown tags are padded with one space on each side.
    for (int i = 0; i < kTagCount; ++i) {
        Label& tag = tagLabel(i);
        const auto index = static_cast<std::size_t>(i);
        const bool shown = model.fuli.size() > index;
        tag.setText(shown ? " " + model.fuli[index] + " " : std::string());
        tag.setHidden(!shown);
    }
    if (!model.box_discount.empty()) {
        m_tagL->setHidden(false);
        m_tagL->setText("  " + model.box_discount + "  ");
        // Laid out before its corners are masked, so the curve sits on its final bounds.
        layoutBadge();
        UIViewExtension::setCornerRadius(*m_tagL, kBadgeRadius, Corner::TopRight | Corner::BottomLeft);
    } else {
        // Hiding also blanks the text, so a reused cell keeps no discount from its previous row.
        m_tagL->setHidden(true);
        m_tagL->setText("");
    }
    // The name's width depends on whether the badge is shown and how wide it is, so the layout
    // must run again after every model change.
    setNeedsLayout();
}

void DVSuOrderCell::layoutBadge() {
    // The badge is as wide as its padded text and is pinned 15 in from the right edge, 10 down.
    // For example, with content 375 wide and text 50 wide, x is 375 - 15 - 50 = 310.
    const double width = m_tagL->sizeThatFits({0, 0}).width;
    m_tagL->setFrame(Rect(contentView().bounds().size.width - kOrderCellInset - width, 10, width, kOrderCellBadgeHeight));
}

void DVSuOrderCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Size size = contentView().bounds().size;
    // The icon is centred vertically: in a 90-high row, y is (90 - 60) / 2 = 15.
    m_iconView->setFrame(Rect(kOrderCellInset, (size.height - kIconSide) / 2, kIconSide, kIconSide));
    const double textX = kOrderCellInset + kIconSide + 12;
    // The name stops 8 before the badge. With content 375 wide, textX 87 and a 50-wide badge, the
    // name is 375 - 87 - 15 - 58 = 215 wide. When the badge is hidden, it runs to the 15 inset.
    const double badgeRoom = m_tagL->isHidden() ? 0 : m_tagL->sizeThatFits({0, 0}).width + 8;
    m_nameL->setFrame(Rect(textX, 14, std::max(0.0, size.width - textX - kOrderCellInset - badgeRoom), 20));
    m_showL->setFrame(Rect(textX, 38, std::max(0.0, size.width - textX - kOrderCellInset), 16));
    // Tags run left to right from the text column at y 60, with 6 between them; a hidden tag takes
    // neither width nor gap.
    double x = textX;
    for (int i = 0; i < kTagCount; ++i) {
        Label& tag = tagLabel(i);
        const double width = tag.isHidden() ? 0 : tag.sizeThatFits({0, 0}).width;
        tag.setFrame(Rect(x, 60, width, kOrderCellTagHeight));
        x += tag.isHidden() ? 0 : width + kTagGap;
    }
    // The badge is placed again here because the content width may have changed since setModel
    // laid it out.
    if (!m_tagL->isHidden()) {
        layoutBadge();
    }
}
