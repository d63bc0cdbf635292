#pragma once
// The column types of the schema; the dialect maps each to its engine's type.

namespace hl::db {

enum class ColType {
    Int,      // 32-bit integer (ids, counts, kinds)
    BigInt,   // 64-bit integer (serials of 13-15 digits)
    Real,     // double: amounts, quantities, prices, rates
    Text,
    Date,     // a real DATE; an empty date is NULL
    DateTime,
    Flag,     // 0/1 switch stored as integer, default 0
    Blob
};

}  // namespace hl::db
