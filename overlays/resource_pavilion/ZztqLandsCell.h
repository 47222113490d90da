#pragma once

#include <memory>

#include "overlays/resource_pavilion/ZztqCellDelegate.h"
#include "overlays/resource_pavilion/ZztqRow.h"

// The landscape pavilion's privilege row: as wide as the row is when it is made (its controller
// lays the panel and the button out again by constraints).
class ZztqLandsCell : public ZztqRow {
public:
    explicit ZztqLandsCell(std::string reuseIdentifier = kIdentifier, oskit::RunLoop& loop = oskit::RunLoop::main());

    void setDelegate(std::weak_ptr<ZztqLandsCellDelegate> delegate) { m_delegate = std::move(delegate); }

protected:
    void buttonTapped(const ZztqModel& model) override;

private:
    std::weak_ptr<ZztqLandsCellDelegate> m_delegate;
};
