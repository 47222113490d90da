/*
 * Snapshots a view into an image at scale 1, one pixel per point.
 */
#include "overlays/gift_pack/UIImageExtension.h"

#include "oskit/ui/ViewRenderer.h"

oskit::ui::ImagePtr UIImageExtension::rendImageWithView(oskit::ui::View& view) {
    return oskit::ui::ViewRenderer::snapshot(view, 1.0);
}
