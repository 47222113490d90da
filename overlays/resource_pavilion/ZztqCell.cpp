/*
 * The portrait privilege row passes the screen width less 80 as its panel width, and forwards
 * button taps to its delegate while the delegate is still alive.
 */
#include "overlays/resource_pavilion/ZztqCell.h"

#include "oskit/ui/Screen.h"

ZztqCell::ZztqCell(std::string reuseIdentifier, oskit::RunLoop& loop, std::optional<double> screenWidth)
    : ZztqRow(std::move(reuseIdentifier), screenWidth.value_or(oskit::ui::Screen::main().size().width) - 80, loop,
              screenWidth) {}

void ZztqCell::buttonTapped(const ZztqModel& model) {
    if (auto delegate = m_delegate.lock()) {
        delegate->zztqItemImageClick(model);
    }
}
