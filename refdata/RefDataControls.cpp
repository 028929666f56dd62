#include "refdata/RefDataControls.h"

#include <algorithm>

#include "foundation/db/DB_Query.h"
#include "foundation/ui/DB_ComboBox.h"

namespace refdata {

void LoadCombo(DB_ComboBox* combo) {
    const std::string value = combo->FieldText();
    if (!value.empty()) {
        bool found = false;
        for (int i = 0; i < combo->Count() && !found; ++i) {
            combo->SetSelIndex(i);
            found = combo->Text() == value;
        }
        if (!found) {
            combo->AddString(value);
        }
    }
    combo->LoadField();
}

std::vector<std::string> ReadColumn(const char* table, const char* column, const char* where,
                                    const char* orderBy) {
    std::vector<std::string> values;
    DB_Query query(table, column, where, nullptr, nullptr, orderBy);
    if (query.RunSelect()) {
        std::string value;
        while (query.FetchNext()) {
            query.GetString(0, value);
            values.push_back(value);
        }
    }
    query.CloseTable();
    return values;
}

void FillCombo(platform::ComboBox* combo, std::vector<std::string> values, bool sorted) {
    if (sorted) {
        std::sort(values.begin(), values.end());
    }
    combo->ClearList();
    for (const std::string& value : values) {
        combo->AddString(value);
    }
}

std::optional<bool> ValueInUse(const char* table, const char* column, const std::string& value) {
    std::string where;
    DB_Query::MakeCondition(where, column, value);
    DB_Query query(table, column, where.c_str());
    std::optional<bool> used;
    if (query.RunSelect()) {
        const bool fetched = query.FetchNext();
        if (!query.FetchFailed()) {
            used = fetched;
        }
    }
    query.CloseTable();
    return used;
}

std::vector<std::string> OfferedJurisdictions() {
    std::string where;
    DB_Query::AddCondition(where, "Abbreviation", "PQ", nullptr, nullptr, "!=");
    DB_Query::AddCondition(where, "Abbreviation", "NF", nullptr, nullptr, "!=");
    return ReadColumn("Jurisdictions", "Abbreviation", where.c_str(), "Abbreviation");
}

} // namespace refdata
