// Commands on bitmap data and filters, and deletion by id.
#include "runtime/render/displaylist/DisplayList.h"
#include "runtime/render/displaylist/DisplayListCommands.h"
#include "runtime/render/displaylist/DisplayTables.h"
#include "runtime/render/displaylist/FilterRecord.h"

#include <span>

namespace tavix {

namespace {

// [166, bitmap data, kind, value]; kind -1 has no value word.
void setSourceToNativeBitmapData(CommandContext& c) {
    // Variable row: with kind BitmapSourceNone it is [166, data, kind], and any other kind adds a
    // value word. The value is read only when the kind needs it.
    BitmapDataEntry* entry = c.list.bitmapData(c.in.int32());
    const int32_t kind = c.in.int32();
    if (kind == BitmapSourceNone) {
        if (entry) {
            // A cleared source is stored with the value -1.
            entry->setSource(BitmapSourceNone, -1);
        }
        return;
    }
    const int32_t value = c.in.int32();
    if (entry) {
        entry->setSource(kind, value);
    }
}

void disposeNativeBitmapData(CommandContext& c) {
    c.list.releaseBitmapData(c.in.int32());
}

void setFilterPadding(CommandContext& c) {
    FilterRecord* filter = DisplayTables::filter(c.in.int32());
    float padding[4];
    c.in.floats(4, padding);
    if (filter) {
        filter->setPadding(padding[0], padding[1], padding[2], padding[3]);
    }
}

// [174, filter, type, vertex source, fragment source, uniform names]
void setDataToFilter(CommandContext& c) {
    FilterRecord* filter = DisplayTables::filter(c.in.int32());
    const int32_t type = c.in.int32();
    // All three texts are read before the check, and the filter changes only when every one was
    // read in full. The type is set before the data.
    std::string vertexSource = c.in.text();
    std::string fragmentSource = c.in.text();
    const std::string names = c.in.text();
    if (filter && !c.in.failed()) {
        filter->setFilterType(type);
        filter->setFilterData(std::move(vertexSource), std::move(fragmentSource), names);
    }
}

// `count` float64 values after the pad word that aligns them; false when they do not fit.
bool readFloat64Run(CommandContext& c, int32_t count) {
    if (count < 0) {
        c.in.fail();
        return false;
    }
    // The pad comes before the size check, and each float64 takes two words, so 5 words left allow
    // at most 2 values. Dividing avoids overflowing count × 2.
    c.in.alignFloat64();
    if (static_cast<size_t>(count) > c.in.remaining() / 2) {
        c.in.fail();
        return false;
    }
    c.doubles.resize(static_cast<size_t>(count));
    for (double& value : c.doubles) {
        value = c.in.float64();
    }
    return !c.in.failed();
}

// [175, filter, m, (pad), m float64]
void setUniformValues(CommandContext& c) {
    FilterRecord* filter = DisplayTables::filter(c.in.int32());
    // The run is consumed even when the filter id is not live, which keeps the reader at the next
    // command.
    if (readFloat64Run(c, c.in.int32()) && filter) {
        filter->setUniformValues(c.doubles);
    }
}

// [173, filter, uniform index, k, (pad), k float64]
void setCustomUniform(CommandContext& c) {
    FilterRecord* filter = DisplayTables::filter(c.in.int32());
    const int32_t index = c.in.int32();
    if (readFloat64Run(c, c.in.int32()) && filter) {
        filter->setUniform(index, c.doubles);
    }
}

void deleteNode(CommandContext& c) {
    DisplayTables::deleteNode(c.in.int32());
}

void deleteFilter(CommandContext& c) {
    DisplayTables::deleteFilter(c.in.int32());
}

}  // namespace

// Rows 166 and 173 to 175 read their own lengths. The others count the id and one id word, except
// 136, which is id, filter and four floats.
void addResourceCommands(CommandTable& table) {
    table.set(166, 0, setSourceToNativeBitmapData);
    table.set(172, 2, disposeNativeBitmapData);
    table.set(136, 6, setFilterPadding);
    table.set(174, 0, setDataToFilter);
    table.set(175, 0, setUniformValues);
    table.set(173, 0, setCustomUniform);
    table.set(140, 2, deleteNode);
    table.set(142, 2, deleteFilter);
}

}  // namespace tavix
