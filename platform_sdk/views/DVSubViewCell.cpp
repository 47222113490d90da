/*
 * Builds one row of the sub-account list. The constructor styles a name label and a bordered mark
 * label. setModel fills both from a model, and layoutSubviews places them in the content view on
 * every layout pass.
 */
#include "platform_sdk/views/DVSubViewCell.h"

#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/views/DVViewStyle.h"

using namespace oskit::ui;
using oskit::text::Font;

DVSubViewCell::DVSubViewCell()
    : TableViewCell(kReuseIdentifier),
      m_nameL(std::make_shared<Label>()),
      m_lastL(std::make_shared<Label>()) {
    setBackgroundColor(Color::clear());
    m_nameL->setFont(Font::system(15));
    m_nameL->setTextColor(UIColorDVHex::colorWithHexString(DVViewStyle::kDarkText));
    m_lastL->setText("上次登录");
    m_lastL->setFont(Font::system(11));
    m_lastL->setTextColor(UIColorDVHex::colorWithHexString(DVViewStyle::kAccent));
    m_lastL->setTextAlignment(TextAlignment::Center);
    m_lastL->setBorder(1, UIColorDVHex::colorWithHexString(DVViewStyle::kAccent));
    m_lastL->setCornerRadius(3);
    // The mark starts hidden, so a cell shows none until setModel finds lasttime true.
    m_lastL->setHidden(true);
    contentView().addSubview(m_nameL);
    contentView().addSubview(m_lastL);
}

void DVSubViewCell::setModel(const DVSubViewModel& model) {
    m_nameL->setText(model.nickname.isAbsent() ? std::string() : model.nickname.description());
    // Both labels are set on every call, so a reused cell keeps nothing from its previous row.
    m_lastL->setHidden(!model.lasttime.boolValue());
}

void DVSubViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect area = contentView().bounds();
    // The mark ends 15 points from the right edge and is centred vertically. With width 375 it
    // spans x 300 to 360, and the name below runs from 15 to 290, clear of it.
    m_lastL->setFrame(Rect(area.size.width - 75, (area.size.height - 20) / 2, 60, 20));
    m_nameL->setFrame(Rect(15, 0, area.size.width - 100, area.size.height));
}
