/*
 * Cell for one money record: the remark and time sit on the left, and the amount with its sign
 * sits right-aligned in a 110-point column. The controller must call setDic before setIsGet,
 * because the sign line reads the amount from the stored record.
 */
#include "platform_sdk/usercenter/DVSuBillCell.h"

#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/views/DVToast.h"

using namespace oskit::ui;

namespace {
constexpr double kBillCellInset = 12;
constexpr double kAmountWidth = 110;
}  // namespace

DVSuBillCell::DVSuBillCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::white());
    contentView().setBackgroundColor(Color::white());
    m_extL = std::make_shared<Label>();
    m_extL->setFont(Font::system(14));
    m_extL->setTextColor(UIColorDVHex::colorWithHexString("#333333"));
    m_timeL = std::make_shared<Label>();
    m_timeL->setFont(Font::system(11));
    m_timeL->setTextColor(UIColorDVHex::colorWithHexString("#999999"));
    m_numL = std::make_shared<Label>();
    m_numL->setFont(Font::boldSystem(15));
    m_numL->setTextAlignment(TextAlignment::Right);
    m_line = std::make_shared<View>();
    m_line->setBackgroundColor(Color::gray(240.0 / 255));
    for (const auto& part : std::initializer_list<ViewPtr>{m_extL, m_timeL, m_numL, m_line}) {
        contentView().addSubview(part);
    }
}

void DVSuBillCell::setDic(const oskit::Value& dic) {
    m_dic = dic;
    m_timeL->setText(DVTextOf(dic["time"]));
    m_extL->setText(DVTextOf(dic["remark"]));
}

void DVSuBillCell::setIsGet(bool isGet) {
    m_isGet = isGet;
    // The amount comes from the record last passed to setDic, so an income of "5" reads "+5".
    m_numL->setText(std::string(isGet ? "+" : "-") + DVTextOf(m_dic["money"]));
    // Income is drawn in the accent color, spending in dark grey.
    m_numL->setTextColor(UIColorDVHex::colorWithHexString(isGet ? "#6137E7" : "#333333"));
}

void DVSuBillCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Size size = contentView().bounds().size;
    // The text gets what is left after both 12-point insets and the amount column; on a 375-wide
    // cell that is 241 points, and the amount column starts at x 253.
    const double textWidth = std::max(0.0, size.width - 2 * kBillCellInset - kAmountWidth);
    m_extL->setFrame(Rect(kBillCellInset, 4, textWidth, 20));
    m_timeL->setFrame(Rect(kBillCellInset, 25, textWidth, 16));
    m_numL->setFrame(Rect(size.width - kBillCellInset - kAmountWidth, 0, kAmountWidth, size.height));
    // A half-point divider along the bottom edge, inset 12 points at each end.
    m_line->setFrame(Rect(kBillCellInset, size.height - 0.5, std::max(0.0, size.width - 2 * kBillCellInset), 0.5));
}
