/*
 * Points the activity list's machinery at the guides path and its own cell type.
 */
#include "platform_sdk/usercenter/DVStrategyVC.h"

#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/usercenter/DVStrategyCell.h"

const char* DVStrategyVC::listPath() const {
    return DVPath::kGuides;
}

const char* DVStrategyVC::cellIdentifier() const {
    return DVStrategyCell::kIdentifier;
}

void DVStrategyVC::registerCells() {
    tableView().registerClass<DVStrategyCell>(DVStrategyCell::kIdentifier);
}
