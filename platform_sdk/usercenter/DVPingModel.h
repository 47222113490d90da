#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "oskit/foundation/Value.h"
#include "oskit/foundation/ValueReader.h"

// One review or reply of the game's reviews, as the comment lists send it. The list row and the
// detail page's head share one model, so a like shows on both.
class DVPingModel {
public:
    // The head of the detail page: the text's height at the screen's width - 32 in 13 points, and
    // the fixed parts around it.
    static constexpr double kHeadFixedHeight = 147.5;

    // Every field from the key of its name; `Id` from "id". Missing or mistyped fields stay empty.
    static std::shared_ptr<DVPingModel> fromValue(const oskit::ValueReader& dic);

    std::string full_name;
    std::string content;
    std::string createtime;
    std::string plpic;
    std::string avatar;
    std::int64_t number_reply = 0;
    std::int64_t good = 0;
    std::int64_t isgood = 0;
    std::int64_t level = 0;
    std::string goldcoin;
    std::int64_t Id = 0;
    std::string vippic;
    oskit::Value paypic;

    // Computed on the first read while 0; can be set.
    double headH();
    void setHeadH(double height) { m_headH = height; }
    // The title badge's picture, empty when there is no badge.
    std::string payPicURL() const;
    bool hasPayPic() const;

private:
    double m_headH = 0;
};
