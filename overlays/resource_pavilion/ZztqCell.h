#pragma once

#include <memory>
#include <optional>

#include "overlays/resource_pavilion/ZztqCellDelegate.h"
#include "overlays/resource_pavilion/ZztqRow.h"

// The portrait pavilion's privilege row: as wide as the screen less the page's margins. The screen
// is the one the pavilion is laid out for (a phone's, when a larger screen shows it scaled up);
// without one, the main screen.
class ZztqCell : public ZztqRow {
public:
    explicit ZztqCell(std::string reuseIdentifier = kIdentifier, oskit::RunLoop& loop = oskit::RunLoop::main(),
                      std::optional<double> screenWidth = std::nullopt);

    void setDelegate(std::weak_ptr<ZztqCellDelegate> delegate) { m_delegate = std::move(delegate); }

protected:
    void buttonTapped(const ZztqModel& model) override;

private:
    std::weak_ptr<ZztqCellDelegate> m_delegate;
};
