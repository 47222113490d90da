#pragma once

#include "overlays/resource_pavilion/ZztqModel.h"

// The controller that a privilege row hands its record to when the row's button is tapped: it
// claims when the record is bought, and orders otherwise.
class ZztqCellDelegate {
public:
    virtual ~ZztqCellDelegate() = default;
    virtual void zztqItemImageClick(const ZztqModel& model) = 0;
};

// The landscape pavilion's twin of the same operation.
class ZztqLandsCellDelegate {
public:
    virtual ~ZztqLandsCellDelegate() = default;
    virtual void zztqItemImageClick(const ZztqModel& model) = 0;
};
