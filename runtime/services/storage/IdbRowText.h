#pragma once

#include "runtime/services/storage/SqliteDatabase.h"

#include <string>

namespace tavix {

// The current row as one compact JSON object: one member per column in column order, named after
// the column. Texts are escaped as JSON requires; numbers are written so that JSON.parse gives
// back the stored double exactly (infinities as 1e999 and -1e999); NULL columns (members a
// record did not have) are left out.
void appendRowText(std::string& out, const SqliteStatement& row);

// The shortest text that reads back as the same double.
std::string jsonNumberText(double value);

}  // namespace tavix
