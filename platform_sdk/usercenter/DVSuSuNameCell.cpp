/*
 * Builds a sub-account row: a white rounded card with the name, a last-login mark, an arrow toggle
 * and a details strip split into three columns. setModel fills the texts and the open state. The
 * toggle flips that state, stores it in the cell's model copy and passes the row's index path to
 * the callback. layoutSubviews places everything from the cell's bottom through m_btnBottom, so
 * the row's height decides where the toggle sits.
 */
#include "platform_sdk/usercenter/DVSuSuNameCell.h"

#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageDVColor.h"

using namespace oskit::ui;

namespace {

// Horizontal inset of the card on each side.
constexpr double kSuNameCellInset = 15;
constexpr double kGap = 10;  // above each row's card
constexpr double kBtnSide = 36;
constexpr double kTitlesHeight = 30;

// Makes a label with the given font and hex colour, adds it to parent, and returns it for the cell
// to keep.
std::shared_ptr<Label> label(View& parent, const Font& font, const char* colour) {
    auto made = std::make_shared<Label>();
    made->setFont(font);
    made->setTextColor(UIColorDVHex::colorWithHexString(colour));
    parent.addSubview(made);
    return made;
}

}  // namespace

DVSuSuNameCell::DVSuSuNameCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::clear());
    m_bgView = std::make_shared<View>();
    m_bgView->setBackgroundColor(Color::white());
    m_bgView->setCornerRadius(8);
    m_bgView->setBorder(1, UIColorDVHex::colorWithHexString(kBorderColor));
    contentView().addSubview(m_bgView);
    m_nameL = label(contentView(), Font::boldSystem(15), "#333333");
    m_lastL = label(contentView(), Font::system(11), "#FFFFFF");
    // The spaces are part of the text that sizeThatFits measures in layoutSubviews, so they widen
    // the mark.
    m_lastL->setText(" 上次登录 ");
    m_lastL->setBackgroundColor(UIColorDVHex::colorWithHexString(kBorderColor));
    m_lastL->setCornerRadius(3);
    m_lastL->setClipsToBounds(true);
    m_titlesView = std::make_shared<View>();
    contentView().addSubview(m_titlesView);
    m_roleL = label(*m_titlesView, Font::system(12), "#666666");
    m_levelL = label(*m_titlesView, Font::system(12), "#666666");
    m_serverL = label(*m_titlesView, Font::system(12), "#666666");
    m_btn = std::make_shared<Button>();
    // The arrow points right while closed and down while open: the same picture, turned.
    ImagePtr arrow = UIImageDVColor::sdkImageNamed("dv_login_subArrow.png");
    m_btn->setImage(arrow);
    // The Selected image is only set when the picture loaded.
    if (arrow) {
        m_btn->setImage(arrow->withOrientation(ImageOrientation::Right), Selected);
    }
    m_btn->addTarget(this, &DVSuSuNameCell::doBtnClick, TouchUpInside);
    contentView().addSubview(m_btn);
    setSelectionStyle(SelectionStyle::None);
    // Every row starts closed until setModel gives its state.
    setBtnIsShow(false);
}

void DVSuSuNameCell::setModel(const DVSuSubNameModel& model) {
    m_model = model;
    m_nameL->setText(model.nickname);
    // The mark shows only when isLast() is true.
    m_lastL->setHidden(!model.isLast());
    m_roleL->setText("角色名：" + model.rolename);
    m_levelL->setText("等级：" + model.rolelevel);
    m_serverL->setText("区服：" + model.zonename);
    setBtnIsShow(model.isShow);
}

void DVSuSuNameCell::setBtnIsShow(bool show) {
    m_btn->setSelected(show);
    // 40 leaves room under the toggle for the details, which start 2 below it and are 30 high,
    // leaving 8 spare. 10 hugs the card's bottom.
    m_btnBottom = show ? kShownBtnBottom : kHiddenBtnBottom;
    m_titlesView->setHidden(!show);
    // The new bottom distance only takes effect in the next layoutSubviews.
    setNeedsLayout();
}

void DVSuSuNameCell::doBtnClick(Control&) {
    // The toggle's selected state is the open state, so the new state is its opposite.
    const bool show = !m_btn->isSelected();
    setBtnIsShow(show);
    m_model.isShow = show;
    if (m_doRefreshBlock) {
        // A copy is called, so the callback can replace m_doRefreshBlock while it runs without
        // destroying the function being executed.
        const std::function<void(IndexPath)> block = m_doRefreshBlock;
        block(m_indexPath);
    }
}

void DVSuSuNameCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Size size = contentView().bounds().size;
    // The card's width; the max keeps it from going negative in a narrow cell.
    const double width = std::max(0.0, size.width - 2 * kSuNameCellInset);
    m_bgView->setFrame(Rect(kSuNameCellInset, kGap, width, std::max(0.0, size.height - kGap)));
    // Measured from the bottom: a closed row 56 high gives 56 - 10 - 36 = 10, level with the
    // card's top.
    const double btnY = size.height - m_btnBottom - kBtnSide;
    m_btn->setFrame(Rect(kSuNameCellInset + width - kBtnSide - 6, btnY, kBtnSide, kBtnSide));
    const double textX = kSuNameCellInset + 14;
    const Size lastSize = m_lastL->sizeThatFits({0, 0});
    // Room left for the name: from the text start to the toggle, minus the mark and 12 more for
    // the gaps around it.
    const double nameRoom = std::max(0.0, m_btn->frame().minX() - textX - lastSize.width - 12);
    // The name keeps its natural width, but is cut to the room left.
    const double nameWidth = std::min(m_nameL->sizeThatFits({0, 0}).width, nameRoom);
    m_nameL->setFrame(Rect(textX, btnY, nameWidth, kBtnSide));
    m_lastL->setFrame(
        Rect(textX + nameWidth + 8, btnY + (kBtnSide - lastSize.height - 4) / 2, lastSize.width, lastSize.height + 4));
    // The details fill the room the toggle leaves under it when shown.
    m_titlesView->setFrame(Rect(textX, btnY + kBtnSide + 2, std::max(0.0, width - 28), kTitlesHeight));
    // Role, level and server share the width in three equal columns.
    const double third = m_titlesView->bounds().size.width / 3;
    m_roleL->setFrame(Rect(0, 0, third, kTitlesHeight));
    m_levelL->setFrame(Rect(third, 0, third, kTitlesHeight));
    m_serverL->setFrame(Rect(2 * third, 0, third, kTitlesHeight));
}
