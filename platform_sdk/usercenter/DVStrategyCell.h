#pragma once

#include "platform_sdk/usercenter/DVActivityCell.h"

// A strategy article: the activity card (picture, title, "发布时间：" and the day) with the
// picture filling the card above the text.
class DVStrategyCell : public DVActivityCell {
public:
    static constexpr const char* kIdentifier = "DVStrategyCell";

    explicit DVStrategyCell(std::string reuseIdentifier = kIdentifier) : DVActivityCell(std::move(reuseIdentifier)) {}

protected:
    void layoutSubviews() override;
};
