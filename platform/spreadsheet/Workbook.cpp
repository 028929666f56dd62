#include "platform/spreadsheet/Workbook.h"

#include "platform/spreadsheet/NumberFormat.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <deque>
#include <strings.h>
#include <unordered_map>

namespace platform::ss {
namespace {

std::string Upper(const std::string& s) {
    std::string u = s;
    for (char& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

bool ValidName(const std::string& name) {
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.')
            return false;
    if (ParseRef(name) || Upper(name) == "TRUE" || Upper(name) == "FALSE")
        return false;
    return true;
}

} // namespace

Workbook::Workbook() { sheets_.push_back(std::make_unique<Sheet>("Sheet1")); }
Workbook::~Workbook() = default;

int Workbook::AddSheet(const std::string& name) {
    sheets_.push_back(std::make_unique<Sheet>(name));
    return SheetCount() - 1;
}

int Workbook::SheetIndex(const std::string& name) const {
    for (size_t i = 0; i < sheets_.size(); ++i)
        if (strcasecmp(sheets_[i]->Name().c_str(), name.c_str()) == 0)
            return static_cast<int>(i);
    return -1;
}

// ---- contents ----

void Workbook::DropIfEmpty(int sheet, int row, int col) {
    Sheet& s = GetSheet(sheet);
    const Cell* c = s.Find(row, col);
    if (c && c->value.IsEmpty() && !c->formula && c->format == 0)
        s.Erase(row, col);
}

void Workbook::SetValue(int sheet, int row, int col, const Value& value) {
    Cell& c = GetSheet(sheet).At(row, col);
    if (c.formula) {
        UnregisterFormula(sheet, row, col);
        c.formula.reset();
    }
    c.value = value;
    DropIfEmpty(sheet, row, col);
    Changed(sheet, row, col);
}

void Workbook::SetNumber(int sheet, int row, int col, double value) {
    SetValue(sheet, row, col, std::isfinite(value) ? Value::Number(value) : Value::Error(ErrorCode::Num));
}

void Workbook::SetText(int sheet, int row, int col, const std::string& text) {
    SetValue(sheet, row, col, text.empty() ? Value() : Value::Text(text));
}

bool Workbook::SetFormula(int sheet, int row, int col, const std::string& text, std::string* error) {
    ParseResult parsed = ParseFormula(text);
    if (!parsed) {
        if (error)
            *error = parsed.error + " at position " + std::to_string(parsed.errorPos + 1);
        return false;
    }
    SetFormulaTree(sheet, row, col, std::shared_ptr<Node>(std::move(parsed.root)));
    return true;
}

void Workbook::SetFormulaTree(int sheet, int row, int col, std::shared_ptr<Node> tree) {
    Cell& c = GetSheet(sheet).At(row, col);
    if (c.formula)
        UnregisterFormula(sheet, row, col);
    c.formula = std::move(tree);
    c.value = Value::Number(0);
    RegisterFormula(sheet, row, col, *c.formula);
    Changed(sheet, row, col);
}

bool Workbook::SetEntry(int sheet, int row, int col, const std::string& text, std::string* error) {
    const CellFormat& fmt = GetFormat(sheet, row, col);
    if (fmt.numberFormat == "@" && !(text.size() > 1 && text[0] == '=')) {
        SetText(sheet, row, col, text);
        return true;
    }
    Entry e = ParseEntry(text);
    switch (e.kind) {
    case Entry::Kind::Empty: SetValue(sheet, row, col, Value()); return true;
    case Entry::Kind::Formula: return SetFormula(sheet, row, col, e.text, error);
    case Entry::Kind::Bool: SetValue(sheet, row, col, Value::Bool(e.flag)); return true;
    case Entry::Kind::Error: SetValue(sheet, row, col, Value::Error(e.error)); return true;
    case Entry::Kind::Text: SetText(sheet, row, col, e.text); return true;
    case Entry::Kind::Number:
        if (!e.suggestedFormat.empty() && strcasecmp(fmt.numberFormat.c_str(), "General") == 0) {
            CellFormat f = fmt;
            f.numberFormat = e.suggestedFormat;
            SetFormat(sheet, row, col, f);
        }
        SetNumber(sheet, row, col, e.number);
        return true;
    }
    return true;
}

void Workbook::ClearContents(int sheet, const RangeRef& range) {
    std::vector<std::pair<int, int>> cells;
    GetSheet(sheet).ForEach(range, [&](int r, int c, const Cell&) { cells.emplace_back(r, c); });
    UpdateScope scope(*this);
    for (auto [r, c] : cells)
        SetValue(sheet, r, c, Value());
}

void Workbook::ClearFormats(int sheet, const RangeRef& range) {
    std::vector<std::pair<int, int>> cells;
    GetSheet(sheet).ForEach(range, [&](int r, int c, const Cell&) { cells.emplace_back(r, c); });
    for (auto [r, c] : cells) {
        GetSheet(sheet).At(r, c).format = 0;
        DropIfEmpty(sheet, r, c);
    }
}

Value Workbook::GetValue(int sheet, int row, int col) const { return CellValue(sheet, row, col); }

std::string Workbook::GetFormula(int sheet, int row, int col) const {
    if (sheet < 0 || sheet >= SheetCount())
        return {};
    const Cell* c = GetSheet(sheet).Find(row, col);
    return c && c->formula ? PrintFormula(*c->formula) : std::string();
}

std::string Workbook::GetDisplayText(int sheet, int row, int col) const {
    if (sheet < 0 || sheet >= SheetCount())
        return {};
    const Cell* c = GetSheet(sheet).Find(row, col);
    if (!c)
        return {};
    return FormatValue(c->value, formats_.Get(c->format).numberFormat).text;
}

std::string Workbook::GetEditText(int sheet, int row, int col) const {
    const Cell* c = GetSheet(sheet).Find(row, col);
    if (!c)
        return {};
    if (c->formula)
        return "=" + PrintFormula(*c->formula);
    if (c->value.IsNumber()) {
        const std::string& nf = formats_.Get(c->format).numberFormat;
        if (IsDateFormat(nf))
            return FormatValue(c->value, std::floor(c->value.number()) == c->value.number() ? "m/d/yyyy"
                                                                                             : "m/d/yyyy h:mm:ss")
                .text;
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.15g", c->value.number());
        return buf;
    }
    return Evaluator::ToText(c->value);
}

const CellFormat& Workbook::GetFormat(int sheet, int row, int col) const {
    const Cell* c = GetSheet(sheet).Find(row, col);
    return formats_.Get(c ? c->format : 0);
}

void Workbook::SetFormat(int sheet, int row, int col, const CellFormat& format) {
    GetSheet(sheet).At(row, col).format = formats_.Intern(format);
    DropIfEmpty(sheet, row, col);
}

void Workbook::ModifyFormat(int sheet, const RangeRef& range, const std::function<void(CellFormat&)>& fn) {
    Sheet& s = GetSheet(sheet);
    // Format ids are interned once per distinct old format, so large ranges stay cheap.
    std::unordered_map<std::uint32_t, std::uint32_t> mapped;
    auto convert = [&](std::uint32_t old) {
        auto it = mapped.find(old);
        if (it != mapped.end())
            return it->second;
        CellFormat f = formats_.Get(old);
        fn(f);
        std::uint32_t id = formats_.Intern(f);
        mapped.emplace(old, id);
        return id;
    };
    for (int r = range.r1; r <= range.r2; ++r)
        for (int c = range.c1; c <= range.c2; ++c) {
            Cell& cell = s.At(r, c);
            cell.format = convert(cell.format);
            DropIfEmpty(sheet, r, c);
        }
}

// ---- names ----

bool Workbook::DefineName(const std::string& name, const std::string& ref, int defaultSheet) {
    std::string text = ref;
    if (!text.empty() && text[0] == '=')
        text.erase(0, 1);
    auto parsed = ParseRef(text);
    if (!parsed)
        return false;
    int sheet = parsed->sheet.empty() ? defaultSheet : SheetIndex(parsed->sheet);
    if (sheet < 0)
        return false;
    return DefineName(name, sheet, parsed->range.Normalised());
}

bool Workbook::DefineName(const std::string& name, int sheet, const RangeRef& range) {
    if (!ValidName(name) || sheet < 0 || sheet >= SheetCount())
        return false;
    names_[Upper(name)] = DefinedName{name, sheet, range, true};
    RebuildDependencies();
    if (!nameUsers_.empty())
        RecalcAll();
    return true;
}

bool Workbook::DeleteName(const std::string& name) {
    if (names_.erase(Upper(name)) == 0)
        return false;
    RebuildDependencies();
    if (!nameUsers_.empty())
        RecalcAll();
    return true;
}

const DefinedName* Workbook::FindName(const std::string& name) const {
    auto it = names_.find(Upper(name));
    return it == names_.end() ? nullptr : &it->second;
}

std::string Workbook::NameReference(const std::string& name, bool withSheet) const {
    const DefinedName* n = FindName(name);
    if (!n)
        return {};
    if (!n->valid)
        return "#REF!";
    std::string ref = FormatRange(n->range, true);
    return withSheet ? QuoteSheetName(GetSheet(n->sheet).Name()) + "!" + ref : ref;
}

std::vector<DefinedName> Workbook::Names() const {
    std::vector<DefinedName> out;
    for (const auto& [key, n] : names_)
        out.push_back(n);
    return out;
}

bool Workbook::ResolveName(const std::string& name, int& sheet, RangeRef& range) const {
    const DefinedName* n = FindName(name);
    if (!n || !n->valid)
        return false;
    sheet = n->sheet;
    range = n->range;
    return true;
}

// ---- evaluation context ----

Value Workbook::CellValue(int sheet, int row, int col) const {
    if (sheet < 0 || sheet >= SheetCount())
        return Value::Error(ErrorCode::Ref);
    const Cell* c = GetSheet(sheet).Find(row, col);
    return c ? c->value : Value();
}

void Workbook::ForEachCell(int sheet, const RangeRef& range,
                           const std::function<void(int, int, const Value&)>& fn) const {
    if (sheet < 0 || sheet >= SheetCount())
        return;
    GetSheet(sheet).ForEach(range, [&](int r, int c, const Cell& cell) {
        if (!cell.value.IsEmpty())
            fn(r, c, cell.value);
    });
}

// ---- dependencies and recalculation ----

void Workbook::RegisterFormula(int sheet, int row, int col, const Node& tree) {
    CellId id = MakeCellId(sheet, row, col);
    ForEachReference(tree, [&](const Node& ref) {
        if (ref.kind == Node::Kind::Name) {
            nameUsers_.insert(id);
            int s = 0;
            RangeRef range;
            if (ResolveName(ref.text, s, range))
                deps_.Add(id, s, range);
            return;
        }
        int s = ref.text.empty() ? sheet : SheetIndex(ref.text);
        if (s >= 0)
            deps_.Add(id, s, ref.ref);
    });
}

void Workbook::UnregisterFormula(int sheet, int row, int col) {
    CellId id = MakeCellId(sheet, row, col);
    deps_.RemoveAll(id);
    nameUsers_.erase(id);
}

void Workbook::RebuildDependencies() {
    deps_.Clear();
    nameUsers_.clear();
    for (int s = 0; s < SheetCount(); ++s)
        for (const auto& [key, cell] : GetSheet(s).Cells())
            if (cell.formula)
                RegisterFormula(s, Sheet::RowOf(key), Sheet::ColOf(key), *cell.formula);
}

void Workbook::Changed(int sheet, int row, int col) {
    CellId id = MakeCellId(sheet, row, col);
    if (updateDepth_ > 0) {
        pending_.push_back(id);
        return;
    }
    RecalcFrom({id}, false);
}

Workbook::UpdateScope::~UpdateScope() {
    if (--book_.updateDepth_ > 0)
        return;
    if (book_.pendingAll_ || !book_.pending_.empty()) {
        std::vector<CellId> pending = std::move(book_.pending_);
        bool all = book_.pendingAll_;
        book_.pending_.clear();
        book_.pendingAll_ = false;
        book_.RecalcFrom(pending, all);
    }
}

void Workbook::RecalcAll() {
    if (updateDepth_ > 0) {
        pendingAll_ = true;
        return;
    }
    RecalcFrom({}, true);
}

void Workbook::RecalcFrom(const std::vector<CellId>& changed, bool everything) {
    if (observer_)
        observer_(true);
    // The formulas to evaluate, and for each how many of the others it reads (edges counted once per reading).
    std::unordered_map<CellId, int> indegree;
    std::vector<CellId> queue;
    auto isFormula = [this](CellId id) {
        const Cell* c = GetSheet(SheetOfId(id)).Find(RowOfId(id), ColOfId(id));
        return c && c->formula;
    };
    auto visit = [&](CellId id) {
        if (indegree.emplace(id, 0).second)
            queue.push_back(id);
    };
    if (everything) {
        for (int s = 0; s < SheetCount(); ++s)
            for (const auto& [key, cell] : GetSheet(s).Cells())
                if (cell.formula)
                    visit(MakeCellId(s, Sheet::RowOf(key), Sheet::ColOf(key)));
    } else {
        for (CellId id : changed) {
            if (isFormula(id))
                visit(id);
            else
                deps_.ForEachDependent(SheetOfId(id), RowOfId(id), ColOfId(id), visit);
        }
    }
    for (size_t i = 0; i < queue.size(); ++i) {
        CellId x = queue[i];
        deps_.ForEachDependent(SheetOfId(x), RowOfId(x), ColOfId(x), [&](CellId dep) {
            visit(dep);
            ++indegree[dep];
        });
    }
    // Evaluate in dependency order; what is left over lies on (or behind) a circular reference.
    std::vector<CellId> ready;
    for (const auto& [id, n] : indegree)
        if (n == 0)
            ready.push_back(id);
    size_t done = 0;
    while (!ready.empty()) {
        CellId x = ready.back();
        ready.pop_back();
        int s = SheetOfId(x);
        Cell* cell = GetSheet(s).Find(RowOfId(x), ColOfId(x));
        if (cell && cell->formula) {
            Value v = Evaluator(*this, s).Evaluate(*cell->formula);
            cell->value = v.IsEmpty() ? Value::Number(0) : v;
        }
        ++done;
        deps_.ForEachDependent(s, RowOfId(x), ColOfId(x), [&](CellId dep) {
            if (--indegree[dep] == 0)
                ready.push_back(dep);
        });
    }
    if (done < indegree.size()) {
        for (const auto& [id, n] : indegree)
            if (n > 0)
                if (Cell* cell = GetSheet(SheetOfId(id)).Find(RowOfId(id), ColOfId(id)))
                    cell->value = Value::Error(ErrorCode::Ref);
    }
    lastRecalcCount_ = indegree.size();
    if (observer_)
        observer_(false);
}

// ---- structural edits ----

namespace {

template <typename Map>
Map ShiftKeys(const Map& in, const Shift& shift) {
    Map out;
    for (const auto& item : in) {
        int k;
        if constexpr (std::is_same_v<Map, std::set<int>>)
            k = item;
        else
            k = item.first;
        RangeRef r{k, k, k, k};
        if (!ShiftRange(r, shift))
            continue;
        if constexpr (std::is_same_v<Map, std::set<int>>)
            out.insert(r.r1);
        else
            out.emplace(r.r1, item.second);
    }
    return out;
}

std::string ShiftRefText(const std::string& text, const Shift& shift) {
    if (text.empty())
        return text;
    auto parsed = ParseRef(text);
    if (!parsed)
        return text;
    RangeRef r = parsed->range;
    if (!ShiftRange(r, shift))
        return {};
    std::string out = parsed->sheet.empty() ? "" : QuoteSheetName(parsed->sheet) + "!";
    out += FormatCell(r.r1, r.c1, parsed->absRow1, parsed->absCol1);
    if (parsed->isRange)
        out += ":" + FormatCell(r.r2, r.c2, parsed->absRow2, parsed->absCol2);
    return out;
}

} // namespace

void Workbook::ApplyShift(int sheet, const Shift& shift) {
    Sheet& s = GetSheet(sheet);
    // Cells move; a deleted block's cells go.
    std::map<std::uint64_t, Cell> moved;
    for (auto& [key, cell] : s.Cells()) {
        RangeRef r{Sheet::RowOf(key), Sheet::ColOf(key), Sheet::RowOf(key), Sheet::ColOf(key)};
        if (!ShiftRange(r, shift) || !r.IsSingle())
            continue;
        if (r.r1 > kMaxRows || r.c1 > kMaxCols)
            continue;
        moved.emplace(Sheet::Key(r.r1, r.c1), std::move(cell));
    }
    s.Cells() = std::move(moved);
    // Formulas everywhere that point into this sheet.
    for (int t = 0; t < SheetCount(); ++t) {
        auto onSheet = [&](const std::string& text) { return text.empty() ? t == sheet : SheetIndex(text) == sheet; };
        for (auto& [key, cell] : GetSheet(t).Cells())
            if (cell.formula)
                ShiftReferences(*cell.formula, shift, onSheet);
    }
    for (auto& [key, n] : names_)
        if (n.sheet == sheet && n.valid && !ShiftRange(n.range, shift))
            n.valid = false;
    // Sizes, page set-up and selection follow their rows or columns.
    if (shift.rows) {
        s.rowHeights = ShiftKeys(s.rowHeights, shift);
        s.hiddenRows = ShiftKeys(s.hiddenRows, shift);
        s.print.rowBreaks = ShiftKeys(s.print.rowBreaks, shift);
    } else {
        s.colWidths = ShiftKeys(s.colWidths, shift);
        s.hiddenCols = ShiftKeys(s.hiddenCols, shift);
        s.print.colBreaks = ShiftKeys(s.print.colBreaks, shift);
    }
    s.print.area = ShiftRefText(s.print.area, shift);
    s.print.titleRows = ShiftRefText(s.print.titleRows, shift);
    s.print.titleCols = ShiftRefText(s.print.titleCols, shift);
    for (RangeRef& r : s.selection)
        if (!ShiftRange(r, shift))
            r = RangeRef{s.active.row, s.active.col, s.active.row, s.active.col};
    RangeRef a{s.active.row, s.active.col, s.active.row, s.active.col};
    if (ShiftRange(a, shift) && a.IsSingle())
        s.active = {a.r1, a.c1};
    RebuildDependencies();
    RecalcAll();
}

void Workbook::InsertRows(int sheet, int at, int count) {
    if (count > 0)
        ApplyShift(sheet, Shift{true, at, count});
}
void Workbook::DeleteRows(int sheet, int at, int count) {
    if (count > 0)
        ApplyShift(sheet, Shift{true, at, -count});
}
void Workbook::InsertCols(int sheet, int at, int count) {
    if (count > 0)
        ApplyShift(sheet, Shift{false, at, count});
}
void Workbook::DeleteCols(int sheet, int at, int count) {
    if (count > 0)
        ApplyShift(sheet, Shift{false, at, -count});
}

} // namespace platform::ss
