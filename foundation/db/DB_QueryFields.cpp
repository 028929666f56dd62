// Field access of DB_Query: structure, NULL marks and typed values of the row storage, by name or position.
#include "foundation/db/DB_Query.h"

#include "foundation/db/DBTrace.h"
#include "platform/sql/DateText.h"
#include "platform/os/Utf8Text.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads and writes single fields of the current row, as text or as numbers. While Direct() holds,
// the row is still with the engine and getters take the value from texts_ if that is set, else
// from stmt_; otherwise they read the row storage. Setters call KeepRow before they touch a field,
// then clear its NULL mark and store the value in the field's own type. A position without a field
// changes nothing: getters leave their out argument alone and setters return. copy_ is shared by
// the reads that go through CurrentField.
bool IsDateType(short type) { return type == DT_DATE || type == DT_TIME || type == DT_TIMESTAMP; }

}  // namespace

std::string_view DB_Query::LongGetStringText(std::string_view text) { return platform::os::Utf8Prefix(text, kGetStringLimit); }

[[gnu::noipa]] void DB_Query::AssignText(std::string& out, std::string_view text) {
    // The texts come from the engine's row or the row storage, never from `out`: the string is sized (within its
    // capacity after the first rows) and the characters copied, without assign's checks for a text inside it.
    out.resize(text.size());
    // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (!text.empty()) std::memcpy(out.data(), text.data(), text.size());
}

// Gives the field with its value loaded, or null for a position without one. While the row is with
// the engine the result points at copy_, so the next call overwrites what an earlier one returned.
const DataField* DB_Query::CurrentField(int position) const {
    const DataField* f = Field(position);
    if (!f || !Direct()) return f;
    // The whole field is copied and the load goes into the copy, so a read leaves the row in the
    // storage as it was.
    copy_ = *f;
    if (texts_) area_->LoadText(copy_, texts_[position]);
    else area_->LoadValue(copy_, *stmt_, position);
    return &copy_;
}

inline std::string_view DB_Query::ReadString(int position) const {
    if (texts_) return {texts_[position].data, texts_[position].size};
    std::string_view text;
    stmt_->TryText(position, text);
    return text;
}

inline int64_t DB_Query::ReadWhole(int position) const {
    if (texts_) return Whole(texts_[position]);
    // Stays 0 when TryInt leaves it alone, so a NULL number reads as 0.
    int64_t whole = 0;
    stmt_->TryInt(position, whole);
    return whole;
}

inline double DB_Query::ReadReal(int position) const {
    if (texts_) return Real(texts_[position]);
    double real = 0;
    stmt_->TryDouble(position, real);
    return real;
}

// Returns true once out holds the field's text. False sends StringValue on to CurrentField, which
// happens for string-filled rows and for the types the switch does not name, decimals and reals
// among them.
bool DB_Query::ReadText(const DataField& f, int position, std::string& out) const {
    std::string_view text;
    // A string-filled field's text is written in one form for every engine: the storage's conversion gives it.
    if (area_->AllStrings()) return false;
    if (f.type == DT_STRING) {
        AssignText(out, GetStringText(ReadString(position)));
        return true;
    }
    switch (f.type) {
    case DT_DATE:
    case DT_TIME:
    case DT_TIMESTAMP:
        // A null data pointer marks NULL in texts_, the same test IsNull makes; from the statement
        // it is TryText that returns false. Both give an empty text. TryText has also filled text
        // by then, so the line below has to set it for texts_ alone.
        if (texts_ ? !texts_[position].data : !stmt_->TryText(position, text)) {
            out.clear();
        } else {
            if (texts_) text = {texts_[position].data, texts_[position].size};
            if (f.type == DT_DATE) platform::sql::FormatDate(text, out);
            else if (f.type == DT_TIME) platform::sql::FormatTime(text, out);
            else platform::sql::FormatTimestamp(text, out);
            if (out.size() > kGetStringLimit) out.resize(kGetStringLimit);
        }
        return true;
    case DT_INT: out = std::to_string(static_cast<int32_t>(ReadWhole(position))); return true;
    case DT_SMALLINT: out = std::to_string(static_cast<int16_t>(ReadWhole(position))); return true;
    default: return false;
    }
}

int DB_Query::GetFieldCount() const { return area_ ? area_->Count() : 0; }

void DB_Query::GetFieldName(int position, std::string& out) const {
    if (const DataField* f = Field(position)) out = f->name;
}

int DB_Query::GetFieldIndex(std::string_view name) const {
    if (!area_) {
        DBReportError(id_, "Cannot find index for '" + std::string(name) + "' because DataArea has not been allocated");
        return -1;
    }
    const int index = FindFieldIndex(name);
    if (index < 0) DBReportError(id_, "SQL index not found for '" + std::string(name) + "'");
    return index;
}

int DB_Query::FindFieldIndex(std::string_view name) const {
    if (!area_) return -1;
    // The match is exact in case, and of two columns with the same name the first one wins.
    for (int i = 0; i < area_->Count(); ++i) {
        if ((*area_)[i].name == name) return i;
    }
    return -1;
}

int DB_Query::GetFieldType(int position) const {
    const DataField* f = Field(position);
    // Clears the lowest bit, so an odd type code comes back as the even one below it: 497 gives
    // 496.
    return f ? (f->type & ~1) : -1;
}

int DB_Query::GetFieldLength(int position) const {
    const DataField* f = Field(position);
    if (!f) return -1;
    switch (f->type) {
    case DT_STRING: return f->length;
    case DT_DATE: return f->length + 1;
    case DT_DOUBLE:
    case DT_FLOAT:
    case DT_DECIMAL:
    case DT_INT:
    case DT_SMALLINT: return 0;
    default: return f->length;
    }
}

// True for a match and for a position without a field; otherwise the mismatch is reported and
// false returned. ShortValue, SetShort, LongValue and SetLong ignore the result, as they have
// already read or stored the value.
bool DB_Query::CheckFieldType(short expected, int position) const {
    const DataField* f = Field(position);
    if (!f || f->type == expected) return true;
    DBReportError(id_, "Using incorrect data type of <" + std::to_string(expected) + "> for field '" + f->name +
                           "'.  See SQLDEF.H for type definitions.");
    return false;
}

bool DB_Query::IsNull(int position) const {
    const DataField* f = Field(position);
    if (f && Direct()) return texts_ ? texts_[position].data == nullptr : stmt_->IsNull(position);
    // A missing field counts as NULL; in the storage a negative indicator is the mark.
    return !f || f->indicator < 0;
}

void DB_Query::SetNull(int position) {
    // KeepRow comes first so that a row read from the cursor is in the storage before one of its
    // fields changes; without it the mark would go into the row stored earlier.
    KeepRow();
    if (DataField* f = Field(position)) f->indicator = -1;
}

void DB_Query::ClearNull(int position) {
    KeepRow();
    if (DataField* f = Field(position)) f->indicator = 1;
}

int DB_Query::StringValue(int position, std::string& out) const {
    const DataField* f = Field(position);
    if (!f) return position;
    if (Direct()) {
        if (f->type == DT_STRING && !area_->AllStrings()) {  // an engine that converts as it reads (SQLite)
            AssignText(out, GetStringText(ReadString(position)));
            return position;
        }
        if (ReadText(*f, position, out)) return position;
    }
    f = CurrentField(position);
    switch (f->type) {
    case DT_INT: out = std::to_string(f->number.i32); break;
    case DT_SMALLINT: out = std::to_string(f->number.i16); break;
    case DT_DECIMAL: out = PackedToText(*f); break;
    default:
        AssignText(out, GetStringText(f->text));
        break;
    }
    return position;
}

int DB_Query::SetString(int position, std::string_view value) {
    KeepRow();
    DataField* f = Field(position);
    if (!f) return position;
    ClearNull(position);
    if (f->type == DT_STRING || IsDateType(f->type)) {
        // Cut by characters, not bytes: a varchar(20) given the 26 letters keeps A to T.
        f->text.assign(platform::os::Utf8Prefix(value, f->Capacity()));
    } else {
        // Another type takes the text as the value it spells (the layer keeps numbers as numbers).
        std::string text(value.substr(0, 64));
        // The copy above ends in the zero byte the C conversions need. They stop at the first
        // character that does not fit: "12abc" stores 12 and "abc" stores 0.
        switch (f->type) {
        case DT_INT: f->number.i32 = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)); break;
        case DT_SMALLINT: f->number.i16 = static_cast<int16_t>(std::strtol(text.c_str(), nullptr, 10)); break;
        case DT_DOUBLE: f->number.f64 = std::strtod(text.c_str(), nullptr); break;
        case DT_FLOAT: f->number.f32 = std::strtof(text.c_str(), nullptr); break;
        case DT_DECIMAL: PackedFromText(*f, text); break;
        default: f->text = text; break;
        }
    }
    return position;
}

namespace {

// The value of a numeric field whatever its type, for reads of a field of another type (reported afterwards).
double AsDouble(const DataField& f) {
    switch (f.type) {
    case DT_INT: return f.number.i32;
    case DT_SMALLINT: return f.number.i16;
    case DT_FLOAT: return f.number.f32;
    case DT_DOUBLE: return f.number.f64;
    case DT_DECIMAL: return PackedToDouble(f);
    // strtod reads the leading number, so the text 2004-01-05 gives 2004 and an empty one 0.
    default: return std::strtod(f.text.c_str(), nullptr);
    }
}

void Assign(DataField& f, double value) {
    switch (f.type) {
    case DT_INT: f.number.i32 = static_cast<int32_t>(value); break;
    case DT_SMALLINT: f.number.i16 = static_cast<int16_t>(value); break;
    case DT_FLOAT: f.number.f32 = static_cast<float>(value); break;
    case DT_DOUBLE: f.number.f64 = value; break;
    case DT_DECIMAL: PackedFromDouble(f, value); break;
    default: f.text = std::to_string(value); break;
    }
}

}  // namespace

int DB_Query::ShortValue(int position, short& out) const {
    const DataField* f = Field(position);
    if (!f) return position;
    if (f->type == DT_SMALLINT && Direct()) {
        out = static_cast<int16_t>(ReadWhole(position));
    } else {
        f = CurrentField(position);
        out = f->type == DT_SMALLINT ? f->number.i16 : static_cast<short>(AsDouble(*f));
    }
    if (f->type != DT_SMALLINT)  // the report of a read of another type
        CheckFieldType(DT_SMALLINT, position);
    return position;
}

int DB_Query::SetShort(int position, short value) {
    KeepRow();
    DataField* f = Field(position);
    if (!f) return position;
    ClearNull(position);
    Assign(*f, value);
    // Reported after the store: a short written to another numeric column is converted and kept,
    // and the message is extra.
    CheckFieldType(DT_SMALLINT, position);
    return position;
}

int DB_Query::LongValue(int position, long& out) const {
    const DataField* f = Field(position);
    if (!f) return position;
    if (f->type == DT_INT && Direct()) {
        out = static_cast<int32_t>(ReadWhole(position));
    } else {
        f = CurrentField(position);
        out = f->type == DT_INT ? f->number.i32 : static_cast<long>(AsDouble(*f));
    }
    if (f->type != DT_INT)  // the report of a read of another type
        CheckFieldType(DT_INT, position);
    return position;
}

int DB_Query::SetLong(int position, long value) {
    KeepRow();
    DataField* f = Field(position);
    if (!f) return position;
    ClearNull(position);
    if (f->type == DT_INT) f->number.i32 = static_cast<int32_t>(value);
    else Assign(*f, static_cast<double>(value));
    CheckFieldType(DT_INT, position);
    return position;
}

// Converts from whatever type the field has and reports no mismatch, unlike ShortValue and
// LongValue.
int DB_Query::GetFloat(int position, float& out) const {
    const DataField* f = CurrentField(position);
    if (f) out = static_cast<float>(AsDouble(*f));
    return position;
}

int DB_Query::SetFloat(int position, float value) {
    KeepRow();
    DataField* f = Field(position);
    if (!f) return position;
    ClearNull(position);
    Assign(*f, value);
    return position;
}

int DB_Query::DoubleValue(int position, double& out) const {
    const DataField* f = Field(position);
    // The direct read covers a double column still with the engine; the rest, a decimal for
    // instance, goes through CurrentField, whose null leaves out unchanged.
    if (f && f->type == DT_DOUBLE && Direct()) out = ReadReal(position);
    else if ((f = CurrentField(position))) out = f->type == DT_DOUBLE ? f->number.f64 : AsDouble(*f);
    return position;
}

int DB_Query::SetDouble(int position, double value) {
    KeepRow();
    DataField* f = Field(position);
    if (!f) return position;
    ClearNull(position);
    Assign(*f, value);
    return position;
}
