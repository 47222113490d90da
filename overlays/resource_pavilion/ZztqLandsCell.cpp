#include "overlays/resource_pavilion/ZztqLandsCell.h"

namespace {

// A row made by a table starts with the platform's default row size.
constexpr double kNewRowWidth = 320;

}  // namespace

ZztqLandsCell::ZztqLandsCell(std::string reuseIdentifier, oskit::RunLoop& loop)
    : ZztqRow(std::move(reuseIdentifier), kNewRowWidth, loop) {}

void ZztqLandsCell::buttonTapped(const ZztqModel& model) {
    if (auto delegate = m_delegate.lock()) {
        delegate->zztqItemImageClick(model);
    }
}
