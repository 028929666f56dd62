#include "platform/spreadsheet/CellRef.h"

#include <cctype>

namespace platform::ss {

RangeRef RangeRef::Normalised() const {
    RangeRef r = *this;
    if (r.r1 > r.r2)
        std::swap(r.r1, r.r2);
    if (r.c1 > r.c2)
        std::swap(r.c1, r.c2);
    return r;
}

std::string ColumnName(int col) {
    std::string name;
    while (col > 0) {
        int rem = (col - 1) % 26;
        name.insert(name.begin(), static_cast<char>('A' + rem));
        col = (col - 1) / 26;
    }
    return name;
}

int ColumnNumber(std::string_view letters) {
    if (letters.empty() || letters.size() > 3)
        return 0;
    int col = 0;
    for (char ch : letters) {
        if (!std::isalpha(static_cast<unsigned char>(ch)))
            return 0;
        col = col * 26 + (std::toupper(static_cast<unsigned char>(ch)) - 'A' + 1);
    }
    return col <= kMaxCols ? col : 0;
}

std::string FormatCell(int row, int col, bool absRow, bool absCol) {
    std::string s;
    if (absCol)
        s += '$';
    s += ColumnName(col);
    if (absRow)
        s += '$';
    s += std::to_string(row);
    return s;
}

std::string FormatRange(const RangeRef& r, bool abs) {
    std::string s = FormatCell(r.r1, r.c1, abs, abs);
    if (!r.IsSingle())
        s += ":" + FormatCell(r.r2, r.c2, abs, abs);
    return s;
}

namespace {

// Parses one cell part "$B$12" at text[pos]; advances pos.
bool ParseCellPart(std::string_view text, size_t& pos, int& row, int& col, bool& absRow, bool& absCol) {
    size_t p = pos;
    absCol = p < text.size() && text[p] == '$';
    if (absCol)
        ++p;
    size_t start = p;
    while (p < text.size() && std::isalpha(static_cast<unsigned char>(text[p])))
        ++p;
    col = ColumnNumber(text.substr(start, p - start));
    if (col == 0)
        return false;
    absRow = p < text.size() && text[p] == '$';
    if (absRow)
        ++p;
    start = p;
    long value = 0;
    while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])) && p - start < 8)
        value = value * 10 + (text[p++] - '0');
    if (p == start || value < 1 || value > kMaxRows)
        return false;
    row = static_cast<int>(value);
    pos = p;
    return true;
}

} // namespace

std::optional<ParsedRef> ParseRef(std::string_view text) {
    ParsedRef ref;
    size_t pos = 0;
    size_t bang = text.rfind('!');
    if (bang != std::string_view::npos) {
        std::string_view sheet = text.substr(0, bang);
        if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') {
            std::string name;
            for (size_t i = 1; i + 1 < sheet.size(); ++i) {
                name += sheet[i];
                if (sheet[i] == '\'' && i + 2 < sheet.size() && sheet[i + 1] == '\'')
                    ++i;
            }
            ref.sheet = name;
        } else {
            ref.sheet = std::string(sheet);
        }
        if (ref.sheet.empty())
            return std::nullopt;
        pos = bang + 1;
    }
    int row = 0, col = 0;
    if (!ParseCellPart(text, pos, row, col, ref.absRow1, ref.absCol1))
        return std::nullopt;
    ref.range = {row, col, row, col};
    ref.absRow2 = ref.absRow1;
    ref.absCol2 = ref.absCol1;
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        if (!ParseCellPart(text, pos, row, col, ref.absRow2, ref.absCol2))
            return std::nullopt;
        ref.range.r2 = row;
        ref.range.c2 = col;
        ref.isRange = true;
    }
    if (pos != text.size())
        return std::nullopt;
    return ref;
}

std::string QuoteSheetName(const std::string& name) {
    bool plain = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0]));
    for (char ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '.')
            plain = false;
    if (plain)
        return name;
    std::string q = "'";
    for (char ch : name) {
        q += ch;
        if (ch == '\'')
            q += '\'';
    }
    return q + "'";
}

} // namespace platform::ss
