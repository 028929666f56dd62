// The row storage of a DB_Query: one field per result column with its name, type code, length, value and NULL
// indicator. Fetches write the current row into it; INSERT and UPDATE statements take their values from it.
#pragma once

#include "platform/sql/Engine.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Type codes of the fields (the lowest bit, a nullable column's mark, is never set here).
enum : short {
    DT_DATE = 384,
    DT_TIME = 388,
    DT_TIMESTAMP = 392,
    DT_STRING = 460,
    DT_DOUBLE = 480,
    DT_FLOAT = 482,
    DT_DECIMAL = 484,
    DT_INT = 496,
    DT_SMALLINT = 500,
};

// Fill methods: every field in its column's own type, or every field as a string of at most 100 bytes.
enum : short { FILL_SQLDA = 1, FILL_S_SQLDA = 2 };

// Text lengths of the date types as the program reads them: "yyyy-mm-dd", "hh:mm:ss aa", "yyyy-mm-dd hh:mm:ss aa".
inline constexpr short kDateLength = 10;
inline constexpr short kTimeLength = 11;
inline constexpr short kTimestampLength = 22;

struct DataField {
    std::string name;
    short type = DT_STRING;
    // DT_STRING: width + 1; dates and times: the text length L; numbers: the byte size; DT_DECIMAL: precision in
    // the low byte, scale in the high byte.
    short length = 0;
    short indicator = -1;  // negative: NULL
    bool settle = false;   // an expression whose type the first value decides
    // FILL_S_SQLDA: the kind of the described column, whose text is written in one form on every engine.
    platform::sql::ColumnKind fillKind = platform::sql::ColumnKind::Text;
    union {
        int32_t i32;
        int16_t i16;
        float f32;
        double f64;
    } number{};
    std::string text;                 // DT_STRING and the date types
    std::array<uint8_t, 17> packed{};  // DT_DECIMAL: two digits per byte, the last half-byte the sign (12 or 13)

    int Precision() const { return length & 0xff; }
    int Scale() const { return (length >> 8) & 0xff; }
    size_t PackedBytes() const { return static_cast<size_t>(Precision() / 2 + 1); }
    // Characters a text field holds: the width of a string, L of a date type.
    size_t Capacity() const;
};

class DataArea {
public:
    // Fields for the described columns, each NULL; with FILL_S_SQLDA every field is a string of 99 characters.
    DataArea(const std::vector<platform::sql::ColumnDesc>& columns, short fillMethod);

    int Count() const { return static_cast<int>(fields_.size()); }
    DataField& operator[](int i) { return fields_[i]; }
    const DataField& operator[](int i) const { return fields_[i]; }

    // Copies the statement's current row into the fields.
    void Load(const platform::sql::Statement& statement);
    // Copies one value of the statement's current row into `field` (one of this area's fields or a copy of one),
    // as Load stores it.
    void LoadValue(DataField& field, const platform::sql::Statement& statement, int column) const;
    // The same from a row the engine gave as texts (Statement::RowTexts), one per field: the whole row, one value.
    // Every field must be settled.
    void LoadTexts(const platform::sql::TextValue* texts);
    void LoadText(DataField& field, const platform::sql::TextValue& value) const;
    // Every field is a string of 99 characters (FILL_S_SQLDA).
    bool AllStrings() const { return allStrings_; }
    // Some field is an expression whose type its first value has not decided yet.
    bool Unsettled() const { return unsettled_ > 0; }
    // Binds the fields in order to the statement's markers (as many as it has).
    void Bind(platform::sql::Statement& statement) const;

private:
    static void Clear(DataField& field);  // NULL, nothing of an earlier value left

    std::vector<DataField> fields_;
    bool allStrings_;
    int unsettled_ = 0;  // fields whose type their first value decides, still undecided
    mutable std::string scratch_;
};

// Packed decimal conversions of a DT_DECIMAL field, by the weights of its half-bytes.
double PackedToDouble(const DataField& field);
void PackedFromDouble(DataField& field, double value);
// Exact conversions to and from decimal text ("-12.34").
void PackedFromText(DataField& field, std::string_view text);
std::string PackedToText(const DataField& field);
