/*
 * Filters server reply lists: dictionaries keeps only the dictionary entries in their original
 * order, and first returns the leading entry only when it is a dictionary.
 */
#include "overlays/resource_pavilion/PavilionEntries.h"

using oskit::Value;

std::vector<Value> PavilionEntries::dictionaries(const Value& list) {
    std::vector<Value> entries;
    for (const Value& entry : list.array()) {
        if (entry.isDictionary()) {
            entries.push_back(entry);
        }
    }
    return entries;
}

std::optional<Value> PavilionEntries::first(const Value& list) {
    const Value& entry = list.at(0);
    if (!entry.isDictionary()) {
        return std::nullopt;
    }
    return entry;
}
