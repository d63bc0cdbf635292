#pragma once
// What an .xlsx worksheet holds at most; the reader and the writer both keep to it.

namespace hl::sheetlimits {

constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;
// Whole numbers up to here are exact in a double.
constexpr double kExactInteger = 9007199254740992.0;

}  // namespace hl::sheetlimits
