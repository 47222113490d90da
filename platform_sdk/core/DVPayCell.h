#pragma once

#include <memory>

#include "oskit/foundation/Value.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TableViewCell.h"

// A row of the payment centre's pay-way table: the way's icon and name, the balance for the
// balance ways (filled by the payment centre), a round selection mark, and a hairline under it.
class DVPayCell : public oskit::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "DVPayCell";
    static constexpr double kHeight = 50;

    explicit DVPayCell(std::string reuseIdentifier = kIdentifier);

    const oskit::Value& dic() const { return m_dic; }
    // Keeps the row ("z" style, "b" name): name, icon by style, balance label for styles 1, 4, 10.
    void setDic(const oskit::Value& dic);
    void setSelected(bool selected, bool animated = false) override;

    // The icon of a pay style in the SDK bundle ("" for a style without one).
    static const char* iconName(std::int64_t style);
    // Whether the style pays from a balance the row shows.
    static bool showsBalance(std::int64_t style);

    oskit::ui::View& line() const { return *m_line; }
    oskit::ui::Label& moneyL() const { return *m_moneyL; }
    oskit::ui::ImageView& iconView() const { return *m_iconView; }
    oskit::ui::Label& nameL() const { return *m_nameL; }
    oskit::ui::Button& statusBtn() const { return *m_statusBtn; }

protected:
    void layoutSubviews() override;

private:
    oskit::Value m_dic;
    std::shared_ptr<oskit::ui::View> m_line;
    std::shared_ptr<oskit::ui::Label> m_moneyL;
    std::shared_ptr<oskit::ui::ImageView> m_iconView;
    std::shared_ptr<oskit::ui::Label> m_nameL;
    std::shared_ptr<oskit::ui::Button> m_statusBtn;
};
