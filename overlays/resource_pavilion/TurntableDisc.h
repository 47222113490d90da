#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "oskit/foundation/Value.h"
#include "oskit/ui/Color.h"
#include "oskit/ui/Geometry.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"

// The prizes on a wheel's disc: slot i holds prize i's name and icon, turned i·45° clockwise from
// straight up, and turns with the disc. Slots are made once and refilled by every reply (the
// wheels reload after each draw); a list shorter than eight fills only its slots and the rest leave
// the disc, a longer one shows its first eight. Main thread only.
class TurntableDisc {
public:
    static constexpr std::size_t kSlots = 8;

    // How a form draws its slots: the name's colour, where the name and the icon hang from the
    // disc's centre (anchor points in their own bounds).
    struct Look {
        oskit::ui::Color text;
        oskit::ui::Point labelAnchor;
        oskit::ui::Point iconAnchor;
        // A plate under each name, for names whose colour the sectors do not read against;
        // clear: none.
        oskit::ui::Color namePlate = oskit::ui::Color::clear();
        // The disc height the icons are drawn for: a smaller disc shrinks them alike, so they keep
        // clear of the names; 0: they keep their size.
        double iconDiscHeight = 0;
    };
    static Look portrait();
    static Look landscapeWelfare();
    static Look landscapeSuper();

    TurntableDisc(std::shared_ptr<oskit::ui::View> disc, Look look);

    // Places `prizes` (goods_name, icon URL) for a wheel background `height` points high.
    void fill(const std::vector<oskit::Value>& prizes, double height);

    std::size_t slotsShown() const { return m_shown; }
    oskit::ui::Label& label(std::size_t i) const { return *m_slots.at(i).label; }
    oskit::ui::ImageView& icon(std::size_t i) const { return *m_slots.at(i).icon; }

private:
    struct Slot {
        std::shared_ptr<oskit::ui::Label> label;
        std::shared_ptr<oskit::ui::ImageView> icon;
        std::shared_ptr<oskit::ui::View> plate;
    };
    void place(Slot& slot, std::size_t i, const oskit::Value& prize, double height);

    std::shared_ptr<oskit::ui::View> m_disc;
    Look m_look;
    std::vector<Slot> m_slots;
    std::size_t m_shown = 0;
};
