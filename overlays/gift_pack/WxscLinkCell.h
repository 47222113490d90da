#pragma once

#include <cstdint>
#include <memory>

#include "oskit/ui/Button.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TableViewCell.h"
#include "overlays/gift_pack/WxscAddLinkModel.h"

class WxscLinkCell;

// Hears a tier's claim button, with the tier's value (not the row).
class WxscLinkDelegate {
public:
    virtual ~WxscLinkDelegate() = default;
    virtual void wxscLinkCell(WxscLinkCell& cell, std::int64_t didSelectedAtIndex) = 0;
};

// One reward tier: its title and a claim button that only a claimable tier lets be pressed.
class WxscLinkCell : public oskit::ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "mWXLIll";
    // The tier states of the reply's "click"; any other value is claimable.
    static constexpr std::int32_t kClaimed = 1;
    static constexpr std::int32_t kNotEarned = 2;

    explicit WxscLinkCell(std::string reuseIdentifier = kReuseIdentifier);

    void setMdate(const WxscAddLinkModel& model);
    void setDelegate(std::weak_ptr<WxscLinkDelegate> delegate) { m_delegate = std::move(delegate); }
    std::int32_t val() const { return m_val; }

    void addonlickBtnOnclick();

    oskit::ui::View& root_View() const { return *m_root; }
    oskit::ui::Label& title_label() const { return *m_title; }
    oskit::ui::Button& onlistutic() const { return *m_claim; }

private:
    std::weak_ptr<WxscLinkDelegate> m_delegate;
    std::int32_t m_val = 0;
    std::shared_ptr<oskit::ui::View> m_root;
    std::shared_ptr<oskit::ui::Label> m_title;
    std::shared_ptr<oskit::ui::Button> m_claim;
};
