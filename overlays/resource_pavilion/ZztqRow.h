#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "oskit/dispatch/RunLoop.h"
#include "oskit/dispatch/Timer.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TableViewCell.h"
#include "overlays/resource_pavilion/HCCountdown.h"
#include "overlays/resource_pavilion/ZztqModel.h"

// A sponsor-privilege row, as both pavilion forms show it: title, main prize, the goods given at
// once and daily, a live count-down to the activity's end and one buy-or-claim button. The
// count-down reads the seconds left from the wall clock at every tick, so ticks the loop missed do
// not leave it behind; its timer is the row's own and stops when the row goes. Main thread only.
class ZztqRow : public oskit::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "zztqcell";
    static constexpr const char* kBuy = "购买";

    // Fills the row from `model` and restarts the count-down (one tick at once). Every fill starts
    // from the look the row was made with, so a reused row keeps nothing of the record before.
    void setMZztqdate(const ZztqModel& model);
    const ZztqModel& mZztqdate() const { return m_model; }
    // The list entry's own fields: only the title is shown.
    void getDataroot(const oskit::Value& activityId, const oskit::Value& logo, const oskit::Value& price,
                     const oskit::Value& title);
    // Fills the row from one privilege list entry: its activity_info record, then its own fields.
    void fillFromEntry(const oskit::Value& entry);
    // One tick of the count-down.
    void activeCountDownAction();
    // The seconds between two date texts, as the count-down takes its deadline.
    static std::int64_t getDateDifferenceWithNowDateStr(const std::string& now, const std::string& deadline) {
        return HCCountdown::secondsBetween(now, deadline);
    }
    // Stops the count-down.
    void setTime();
    bool counting() const { return m_activeTimer != nullptr; }

    // The controller's flag of the super-wheel tab; the row only logs it.
    std::int32_t isTime() const { return m_isTime; }
    void setIsTime(std::int32_t value) { m_isTime = value; }
    std::int32_t is_buy() const { return m_isBuy; }
    std::int32_t is_receive() const { return m_isReceive; }

    oskit::ui::View& root_view() const { return *m_rootView; }
    oskit::ui::Label& title_label() const { return *m_titleLabel; }
    oskit::ui::Label& goodsname_label() const { return *m_goodsnameLabel; }
    oskit::ui::ImageView& goods_icon() const { return *m_goodsIcon; }
    oskit::ui::Label& root_goodsname_label() const { return *m_rootGoodsnameLabel; }
    oskit::ui::Label& sublist_goodsname_label() const { return *m_sublistGoodsnameLabel; }
    oskit::ui::Label& djs_label() const { return *m_djsLabel; }
    oskit::ui::Button& btn_isbug() const { return *m_btnIsbug; }

protected:
    // The count-down and the button are placed from the screen's right edge: the main screen's, or
    // `screenWidth` when the form is laid out for another.
    ZztqRow(std::string reuseIdentifier, double rootWidth, oskit::RunLoop& loop,
            std::optional<double> screenWidth = std::nullopt);
    ~ZztqRow() override;
    // Where the button's tap goes (the form's delegate).
    virtual void buttonTapped(const ZztqModel& model) = 0;

private:
    void zztqBtnOnclick();
    void setCreationLook();

    oskit::RunLoop& m_loop;
    ZztqModel m_model;
    std::int32_t m_isBuy = 0;
    std::int32_t m_isReceive = 0;
    std::int32_t m_isTime = 0;
    std::int64_t m_deadline = 0;
    std::shared_ptr<oskit::Timer> m_activeTimer;
    std::shared_ptr<oskit::ui::View> m_rootView;
    std::shared_ptr<oskit::ui::View> m_titleViewBg;
    std::shared_ptr<oskit::ui::Label> m_titleLabel;
    std::shared_ptr<oskit::ui::View> m_logoViewBg;
    std::shared_ptr<oskit::ui::Label> m_goodsnameLabel;
    std::shared_ptr<oskit::ui::ImageView> m_goodsIcon;
    std::shared_ptr<oskit::ui::Label> m_ljlqLabel;
    std::shared_ptr<oskit::ui::Label> m_rootGoodsnameLabel;
    std::shared_ptr<oskit::ui::Label> m_mrlqLabel;
    std::shared_ptr<oskit::ui::Label> m_sublistGoodsnameLabel;
    std::shared_ptr<oskit::ui::Label> m_djsLabel;
    std::shared_ptr<oskit::ui::Button> m_btnIsbug;
};
