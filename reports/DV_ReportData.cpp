#include "reports/DV_ReportData.h"

#include "foundation/db/DB_Query.h"
#include "foundation/util/Conversions.h"
#include "foundation/util/JurisdictionCodes.h"

#include <cctype>
#include <charconv>

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string PairKey(const std::string& key, const std::string& group) { return key + '\x1f' + group; }

// "%f" of a number, as the report rows carry their amounts (to_chars writes what printf does, many times faster).
std::string F(double value) {
    char text[400];  // DBL_MAX has 309 digits before the point
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return std::string(text, end.ptr);
}

} // namespace

DV_ReportData::DV_ReportData(std::string distanceUnits, std::string volumeUnits)
    : distanceUnits_(std::move(distanceUnits)), volumeUnits_(std::move(volumeUnits)) {}

DV_ReportData::~DV_ReportData() { FreeRows(); }

double DV_ReportData::Distance(double miles) const {
    const char to = !distanceUnits_.empty() && distanceUnits_[0] == 'K' ? 'K' : 'M';
    return ConvertDistance(miles, 'M', to);
}

double DV_ReportData::Volume(double gallons) const {
    const char to = !volumeUnits_.empty() && volumeUnits_[0] == 'L' ? 'L' : 'G';
    return ConvertVolume(gallons, 'G', to, false);
}

DV_ReportRow* DV_ReportData::Append(std::unique_ptr<DV_ReportRow> row) {
    DV_ReportRow* added = row.get();
    rows_.push_back(std::move(row));
    if (last_ != nullptr) last_->Next = added;
    if (first_ == nullptr) first_ = added;
    last_ = added;
    return added;
}

DV_ReportRow* DV_ReportData::NewRow() {
    // The caller may give the row keys of its own, which the finds then look for by searching the list.
    keysChanged_ = true;
    return Append(std::make_unique<DV_ReportRow>());
}

void DV_ReportData::ResetRow(DV_ReportRow* row) {
    DV_ReportRow* next = row->Next;
    const std::string owner = std::move(row->Owner);
    const auto price = row->PurchasePrice;
    const auto year = row->YearAcquired;
    *row = DV_ReportRow{};
    row->Owner = owner;
    row->PurchasePrice = price;
    row->YearAcquired = year;
    row->Next = next;
}

namespace {
void Remember(std::unordered_map<std::string, DV_ReportRow*>& index, const std::string& key, DV_ReportRow* row) {
    index.try_emplace(key, row);  // the first row of a key stays
}
} // namespace

DV_ReportRow* DV_ReportData::AddKeyRow(const std::string& key, const std::string& name) {
    DV_ReportRow* row = Append(std::make_unique<DV_ReportRow>());
    row->Key = key;
    row->KeyName = name;
    Remember(byKey_, row->Key, row);
    Remember(byGroup_, row->Group, row);
    Remember(byKeyGroup_, PairKey(row->Key, row->Group), row);
    return row;
}

DV_ReportRow* DV_ReportData::AddGroupRow(const std::string& group) {
    DV_ReportRow* row = Append(std::make_unique<DV_ReportRow>());
    row->Group = group;
    Remember(byKey_, row->Key, row);
    Remember(byGroup_, row->Group, row);
    Remember(byKeyGroup_, PairKey(row->Key, row->Group), row);
    return row;
}

DV_ReportRow* DV_ReportData::AddKeyGroupRow(const std::string& key, const std::string& group) {
    DV_ReportRow* row = Append(std::make_unique<DV_ReportRow>());
    row->Key = key;
    row->Group = group;
    Remember(byKey_, row->Key, row);
    Remember(byGroup_, row->Group, row);
    Remember(byKeyGroup_, PairKey(row->Key, row->Group), row);
    return row;
}

DV_ReportRow* DV_ReportData::AddRow() {
    // A row without keys is one the caller fills in itself, keys too: the finds then search the list.
    DV_ReportRow* row = AddKeyGroupRow({}, {});
    keysChanged_ = true;
    return row;
}

template <class Match>
DV_ReportRow* DV_ReportData::Find(char mode, Match match, const std::string& indexKey,
                                  std::unordered_map<std::string, DV_ReportRow*>& index) {
    if (mode == 'E') return nullptr;
    if (last_ != nullptr && match(*last_)) return last_;
    if (!keysChanged_) {
        const auto found = index.find(indexKey);
        return found != index.end() && match(*found->second) ? found->second : nullptr;
    }
    for (DV_ReportRow* row = first_; row != nullptr; row = row->Next) {
        if (match(*row)) return row;
    }
    return nullptr;
}

DV_ReportRow* DV_ReportData::FindByKey(const std::string& key, char mode) {
    return Find(mode, [&](const DV_ReportRow& r) { return r.Key == key; }, key, byKey_);
}

DV_ReportRow* DV_ReportData::FindByGroup(const std::string& group, char mode) {
    return Find(mode, [&](const DV_ReportRow& r) { return r.Group == group; }, group, byGroup_);
}

DV_ReportRow* DV_ReportData::FindByKeyGroup(const std::string& key, const std::string& group, char mode) {
    return Find(mode, [&](const DV_ReportRow& r) { return r.Group == group && r.Key == key; }, PairKey(key, group),
                byKeyGroup_);
}

void DV_ReportData::AddDistance(DV_ReportRow* row, double toll, double nonToll) {
    row->TollDistance += Distance(toll);
    row->NonTollDistance += Distance(nonToll);
}

DV_ReportRow* DV_ReportData::AddDistanceByKey(const std::string& key, double toll, double nonToll, char mode) {
    DV_ReportRow* row = FindByKey(key, mode);
    if (row == nullptr) row = AddKeyRow(key, "Unknown");
    AddDistance(row, toll, nonToll);
    return row;
}

DV_ReportRow* DV_ReportData::AddDistanceByGroup(const std::string& group, double toll, double nonToll, char mode) {
    DV_ReportRow* row = FindByGroup(group, mode);
    if (row == nullptr) row = AddGroupRow(group);
    AddDistance(row, toll, nonToll);
    return row;
}

void DV_ReportData::AddFuel(DV_ReportRow* row, double gallons, const char* fuelType, const char* volumeUnits) {
    if (fuelType != nullptr) row->FuelType = fuelType;
    if (volumeUnits != nullptr) row->VolumeUnits = volumeUnits;
    const double volume = Volume(gallons);
    const std::string_view type = fuelType != nullptr ? fuelType : "";
    if (EqualNoCase(type, "Diesel")) {
        row->DieselFuel += volume;
    } else if (EqualNoCase(type, "Gasoline")) {
        row->GasolineFuel += volume;
    } else if (EqualNoCase(type, "Propane")) {
        row->PropaneFuel += volume;
    } else if (EqualNoCase(type, "Gasohol")) {
        row->GasoholFuel += volume;
    } else if (EqualNoCase(type, "Natural Gas")) {
        row->NaturalGasFuel += volume;
    }
}

DV_ReportRow* DV_ReportData::AddFuelByKey(const std::string& key, double gallons, const char* fuelType,
                                          const char* volumeUnits, char mode) {
    DV_ReportRow* row = FindByKey(key, mode);
    if (row == nullptr) row = AddKeyRow(key, "Unknown");
    AddFuel(row, gallons, fuelType, volumeUnits);
    return row;
}

DV_ReportRow* DV_ReportData::AddFuelByGroup(const std::string& group, double gallons, const char* fuelType,
                                            const char* volumeUnits, char mode) {
    DV_ReportRow* row = FindByGroup(group, mode);
    if (row == nullptr) row = AddGroupRow(group);
    AddFuel(row, gallons, fuelType, volumeUnits);
    return row;
}

DV_ReportRow* DV_ReportData::AddFuelByKeyGroup(const std::string& key, const std::string& group, double gallons,
                                               const char* fuelType, const char* volumeUnits, char mode) {
    DV_ReportRow* row = FindByKeyGroup(key, group, mode);
    if (row == nullptr) row = AddKeyGroupRow(key, group);
    AddFuel(row, gallons, fuelType, volumeUnits);
    return row;
}

void DV_ReportData::SetFuel(DV_ReportRow* row, double gallons, double taxableGallons, const char* fuelType,
                            const char* volumeUnits) {
    if (fuelType != nullptr) row->FuelType = fuelType;
    if (volumeUnits != nullptr) row->VolumeUnits = volumeUnits;
    const std::string_view type = fuelType != nullptr ? fuelType : "";
    const double volume = Volume(gallons);
    if (EqualNoCase(type, "Diesel")) {
        row->DieselFuel = volume;
        row->TaxableFuel = Volume(taxableGallons);
    } else if (EqualNoCase(type, "Gasoline")) {
        row->GasolineFuel = volume;
    } else if (EqualNoCase(type, "Propane")) {
        row->PropaneFuel = volume;
    } else if (EqualNoCase(type, "Gasohol")) {
        row->GasoholFuel = volume;
    } else if (EqualNoCase(type, "Natural Gas")) {
        row->NaturalGasFuel = volume;
    }
}

void DV_ReportData::SetDistance(DV_ReportRow* row, double toll, double nonToll, const std::string& key,
                                const std::string& group, bool accumulate) {
    if (!accumulate) ResetRow(row);
    if (accumulate) {
        AddDistance(row, toll, nonToll);
    } else {
        row->TollDistance = Distance(toll);
        row->NonTollDistance = Distance(nonToll);
    }
    row->Key = key;
    row->Group = group;
    keysChanged_ = true;
}

void DV_ReportData::SetTexts(DV_ReportRow* row, const char* unit, const char* date, const char* endDate,
                             const char* city, const char* vendor, const char* invoice, const char* permitNumber,
                             double permitCost, double purchaseCost) {
    if (unit != nullptr) row->Unit = unit;
    if (date != nullptr) row->DateText = date;
    if (endDate != nullptr) row->EndDateText = endDate;
    if (city != nullptr) row->City = city;
    if (vendor != nullptr) row->Vendor = vendor;
    if (invoice != nullptr) row->InvoiceText = invoice;
    if (permitNumber != nullptr) row->PermitNo = permitNumber;
    if (permitCost != 0) row->PermitCost = permitCost;
    if (purchaseCost != 0) row->PurchaseCost = purchaseCost;
}

void DV_ReportData::SetDistanceCategories(DV_ReportRow* row, double distance, const std::string& taxable,
                                          const std::string& permitNumber, const std::string& loaded) {
    const double value = Distance(distance);
    if (EqualNoCase(taxable, "Y")) row->TaxableDistance = value;
    if (!permitNumber.empty()) row->PermitDistance = value;
    if (EqualNoCase(loaded, "Y")) row->LoadedDistance = value;
    if (EqualNoCase(loaded, "N")) row->UnloadedDistance = value;
}

void DV_ReportData::AddDistanceCategories(DV_ReportRow* row, double distance, const std::string& taxable,
                                          const std::string& permitNumber, const std::string& loaded) {
    const double value = Distance(distance);
    if (EqualNoCase(taxable, "Y")) row->TaxableDistance += value;
    if (!permitNumber.empty()) row->PermitDistance += value;
    if (EqualNoCase(loaded, "Y")) row->LoadedDistance += value;
    if (EqualNoCase(loaded, "N")) row->UnloadedDistance += value;
}

void DV_ReportData::SumRow(DV_ReportRow* target, const DV_ReportRow* source) {
    target->TollDistance += source->TollDistance;
    target->NonTollDistance += source->NonTollDistance;
    target->TaxableDistance += source->TaxableDistance;
    target->PermitDistance += source->PermitDistance;
    target->LoadedDistance += source->LoadedDistance;
    target->UnloadedDistance += source->UnloadedDistance;
    target->DieselFuel += source->DieselFuel;
    target->GasolineFuel += source->GasolineFuel;
    target->PropaneFuel += source->PropaneFuel;
    target->GasoholFuel += source->GasoholFuel;
    target->NaturalGasFuel += source->NaturalGasFuel;
    target->TaxableFuel += source->TaxableFuel;
    target->PermitCost += source->PermitCost;
    target->PurchaseCost += source->PurchaseCost;
}

void DV_ReportData::AddToTotal(DV_ReportRow* total, const DV_ReportRow* row) {
    if (total != row) SumRow(total, row);
}

DV_ReportRow* DV_ReportData::MakeTotalRow() {
    if (first_ == nullptr) return nullptr;
    DV_ReportRow* const lastBefore = last_;
    DV_ReportRow* total = AddKeyGroupRow("Total", "SHOULD_BE_TOTAL");
    for (DV_ReportRow* row = first_; row != nullptr; row = row->Next) {
        SumRow(total, row);
        if (row == lastBefore) break;
    }
    return total;
}

void DV_ReportData::FreeRows() {
    rows_.clear();
    byKey_.clear();
    byGroup_.clear();
    byKeyGroup_.clear();
    first_ = last_ = nullptr;
    keysChanged_ = false;
}

void DV_ReportData::AddJurisdictionRowsByName() {
    std::string where;
    for (const auto& pair : kOldJurisdictionCodes)
        DB_Query::AddCondition(where, "Abbreviation", std::string(pair.first), nullptr, nullptr, "!=", "and");
    DB_Query query("Jurisdictions", "Abbreviation, Name", where.c_str(), nullptr, nullptr, "Name");
    if (!query.RunSelect()) return;
    std::string code, name;
    while (query.FetchNext()) {
        query.GetString(0, code);
        query.GetString(1, name);
        AddKeyRow(code, name);
    }
    query.CloseTable();
}

std::string DV_ReportData::Amount(double value) { return F(value); }

void DV_ReportData::FormatJurisdictionRow(std::string& text, const DV_ReportRow* row) {
    text = row->Key + "\t" + row->KeyName + "\t" + F(row->TollDistance) + "\t" + F(row->NonTollDistance) + "\t" +
           F(row->TollDistance + row->NonTollDistance) + "\t" + F(row->DieselFuel) + "\t" + F(row->GasolineFuel) +
           "\t" + F(row->PropaneFuel) + "\t" + F(row->GasoholFuel) + "\t" + F(row->NaturalGasFuel);
}
