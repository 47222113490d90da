/*
 * Shows one gift pack row whose button either claims the pack or copies its code, chosen by the
 * dictionary's "status". setDic switches the texts and the button's style on that flag. The
 * button's touch-up goes to doBtnClick, which calls copyCode or claim. claim posts to the gift
 * endpoint and then calls the page's refresh block, copied at tap time, when the reply reads as
 * success with a nonzero "a".
 */
#include "platform_sdk/usercenter/DVGiftCell.h"

#include "oskit/app/Pasteboard.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVReply.h"
#include "platform_sdk/core/NetWorkManager.h"
#include "platform_sdk/core/QZNMessage.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/usercenter/DVMainQueue.h"
#include "platform_sdk/views/DVToast.h"

using namespace oskit::ui;
using oskit::Value;

namespace {
constexpr double kGiftCellInset = 15;
constexpr double kButtonWidth = 64;
constexpr double kGiftCellButtonHeight = 28;
}  // namespace

DVGiftCell::DVGiftCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::clear());
    m_nameL = std::make_shared<Label>();
    m_nameL->setFont(Font::boldSystem(15));
    m_nameL->setTextColor(UIColorDVHex::colorWithHexString("#333333"));
    m_showL = std::make_shared<Label>();
    m_showL->setFont(Font::system(13));
    m_showL->setTextColor(UIColorDVHex::colorWithHexString("#666666"));
    m_showL->setNumberOfLines(2);
    m_timeL = std::make_shared<Label>();
    m_timeL->setFont(Font::system(12));
    m_timeL->setTextColor(UIColorDVHex::colorWithHexString("#999999"));
    m_timeL->setNumberOfLines(2);
    m_btn = std::make_shared<Button>();
    m_btn->setFont(Font::system(13));
    m_btn->setCornerRadius(kGiftCellButtonHeight / 2);
    m_btn->setAccessibilityIdentifier("gift_button");
    m_btn->addTarget(this, &DVGiftCell::doBtnClick, TouchUpInside);
    m_line = std::make_shared<View>();
    m_line->setBackgroundColor(Color::gray(240.0 / 255));
    for (const auto& part : std::initializer_list<ViewPtr>{m_nameL, m_showL, m_timeL, m_btn, m_line}) {
        contentView().addSubview(part);
    }
}

bool DVGiftCell::claimed() const {
    // Both setDic and doBtnClick read this, so the button's look and its action always agree.
    return m_dic["status"].boolValue();
}

void DVGiftCell::setDic(const Value& dic) {
    m_dic = dic;
    m_nameL->setText(DVTextOf(dic["name"]));
    // Both branches set every label and button property, so a reused cell keeps nothing from the
    // previous gift.
    if (claimed()) {
        m_btn->setTitle("复制");
        m_btn->setTitleColor(UIColorDVHex::colorWithHexString("#666666"));
        m_btn->setBackgroundColor(Color::gray(235.0 / 255));
        m_showL->setText("礼包码：" + DVTextOf(dic["code"]));
        m_timeL->setText(DVTextOf(dic["card_context"]));
    } else {
        m_btn->setTitle("领取");
        m_btn->setTitleColor(Color::white());
        m_btn->setBackgroundColor(UIColorDVHex::colorWithHexString("#6137E7"));
        m_timeL->setText("有效期至：" + DVTextOf(dic["end_time"]));
        m_showL->setText(DVTextOf(dic["excerpt"]));
    }
}

void DVGiftCell::doBtnClick(Control&) {
    claimed() ? copyCode() : claim();
}

void DVGiftCell::copyCode() {
    oskit::Pasteboard::general().setString(DVTextOf(m_dic["code"]));
    // The code is copied at once; the toast follows after kCopyToastDelay on the cell's loop and
    // captures nothing of the cell.
    DVMainQueue::loopFor(*this).postDelayed(kCopyToastDelay,
                                            [] { QZNMessage::showMessage(std::string("复制成功")); });
}

void DVGiftCell::claim() {
    ShareVale& share = *ShareVale::sharedInstance();
    // "xiaohao_id" is left out when no sub-account is chosen.
    const Value parameters = Value::dictionary(
        {{"cardid", m_dic["id"]}, {"username", share.userName()}, {"xiaohao_id", share.xiaohao_id}});
    // The cell may be reused or gone by the reply; the page's reload is what counts.
    std::function<void()> refresh = m_doRefrsh;
    NetWorkManager::sharedInstance().PostCouponURL(
        DVPath::kReceiveGiftCard, parameters,
        [refresh](const Value& reply) {
            // A reply whose members are not of their types is shown as a lost one: no reload.
            const auto read = DVReply::readSuccess(reply, [](const oskit::ValueReader& members) {
                // "b" is the message to show, and "a" is whether the pack was claimed. A missing
                // "a" counts as 0.
                return std::make_pair(members.textValue("b"), members.wholeNumber("a").value_or(0));
            });
            if (!read) {
                QZNMessage::showMessage(std::string(DVReply::kServerErrorText));
                return;
            }
            const auto& [message, claimed] = *read;
            // An absent message is passed as nullopt rather than as empty text.
            QZNMessage::showMessage(message.isAbsent() ? std::nullopt : std::optional(DVTextOf(message)));
            // A nonzero "a" reloads the page; 0 only shows the message.
            if (claimed != 0 && refresh) {
                refresh();
            }
        },
        [](const oskit::net::HttpError&) {
            // Any HTTP error shows the server-error text and reloads nothing.
            QZNMessage::showMessage(std::string(DVReply::kServerErrorText));
        });
}

void DVGiftCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Size size = contentView().bounds().size;
    // Example: content width 375 gives 375 - 30 - 64 - 12 = 269 for the text, leaving a 12-point
    // gap before the button.
    const double textWidth = std::max(0.0, size.width - 2 * kGiftCellInset - kButtonWidth - 12);
    m_nameL->setFrame(Rect(kGiftCellInset, 14, textWidth, 22));
    m_showL->setFrame(Rect(kGiftCellInset, 40, textWidth, 36));
    m_timeL->setFrame(Rect(kGiftCellInset, 78, textWidth, 30));
    // The button is right-aligned and centred vertically, whatever the row's height.
    m_btn->setFrame(Rect(size.width - kGiftCellInset - kButtonWidth,
                         (size.height - kGiftCellButtonHeight) / 2, kButtonWidth, kGiftCellButtonHeight));
    // A half-point separator along the bottom, inset like the text.
    m_line->setFrame(
        Rect(kGiftCellInset, size.height - 0.5, std::max(0.0, size.width - 2 * kGiftCellInset), 0.5));
}
