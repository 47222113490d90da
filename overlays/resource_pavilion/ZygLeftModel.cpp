/*
 * Reads the resource activity list reply into ZygLeftModel records and formats an activity price
 * for display.
 */
#include "overlays/resource_pavilion/ZygLeftModel.h"

#include "oskit/foundation/NumberFormatter.h"
#include "overlays/resource_pavilion/PavilionEntries.h"

using oskit::Value;

ZygLeftModel ZygLeftModel::ZygLeftDict(const Value& entry) {
    ZygLeftModel model;
    // The ids become integers; logo, price and title keep the raw value, numbers included.
    model.activity_id = entry["activity_id"].intValue();
    model.is_free = entry["is_free"].intValue();
    model.logo = entry["logo"];
    model.price = entry["price"];
    model.title = entry["title"];
    return model;
}

std::vector<ZygLeftModel> ZygLeftModel::listOf(const Value& data) {
    std::vector<ZygLeftModel> models;
    for (const Value& entry : PavilionEntries::dictionaries(data["list"])) {
        models.push_back(ZygLeftDict(entry));
    }
    return models;
}

std::string ZygLeftModel::shownPrice(const Value& price) {
    // A whole digit always: a price under one yuan reads 0.50, not .50.
    static const oskit::NumberFormatter formatter("#0.00");
    // A number goes through its description, so 6.5 becomes "6.5" and then "6.50". Text that the
    // formatter cannot read falls back to "0.00".
    const std::string text = price.isString() ? price.string() : price.description();
    return formatter.stringFromDecimalText(text).value_or("0.00");
}
