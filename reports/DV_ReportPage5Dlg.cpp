/*
 * Holds the report's sort order, distance, fuel and currency choices as radio buttons, each bound
 * to a column of the options record and the value it stands for. One table creates the buttons,
 * and loading and storing simply run through them. The report's code decides which are enabled,
 * and this is worked out again after each load. The page has no selection table of its own, so its
 * store step cannot fail.
 */
#include "reports/DV_ReportPage5Dlg.h"

#include "foundation/ui/DB_RadioButton.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Compares the text rather than the pointers, since code is a std::string; case counts.
bool Among(const std::string& code, std::initializer_list<const char*> codes) {
    return std::any_of(codes.begin(), codes.end(), [&](const char* c) { return code == c; });
}

} // namespace

DV_ReportPage5Dlg::DV_ReportPage5Dlg(DV_ReportDialog* sheet, DB_Record& title, DB_Record& options)
    : DV_ReportPageDlg(sheet, kResourceId, title, options) {
    const struct {
        int id;
        const char* column;
        const char* value;
    } buttons[] = {{kDate, "SortCode", "DTE"},          {kTrip, "SortCode", "TRP"},
                   {kUnit, "SortCode", "UNT"},          {kJurisdiction, "SortCode", "JUR"},
                   {kMiles, "DistUnitsReport", "M"},    {kKilometers, "DistUnitsReport", "K"},
                   {kGallons, "FuelUnitsReport", "G"},  {kLiters, "FuelUnitsReport", "L"},
                   {kUSDollars, "CurrencyUnitsRpt", "US"}, {kCanadianDollars, "CurrencyUnitsRpt", "CDN"}};
    // Buttons that share a column are the alternatives for one option: Miles and Kilometers both
    // use DistUnitsReport, with M and K. A new choice needs a table row here and its id in the
    // rules below.
    for (const auto& b : buttons) options_buttons_.push_back(new DB_RadioButton(this, b.id, b.column, &options, b.value));
}

void DV_ReportPage5Dlg::LoadFields() {
    DV_ReportPageDlg::LoadFields();
    for (DB_RadioButton* button : options_buttons_) button->LoadField();
    ApplyReportRules();
}

bool DV_ReportPage5Dlg::StoreFields() {
    // Runs over disabled buttons too, as the rules only change what can be clicked.
    for (DB_RadioButton* button : options_buttons_) button->StoreField();
    return true;
}

void DV_ReportPage5Dlg::ApplyReportRules() {
    // Every call starts from the same state, sort buttons off and unit buttons on, so nothing
    // carries over from the report shown before.
    for (int id : {kDate, kTrip, kUnit, kJurisdiction}) EnableControl(id, false);
    for (int id : {kMiles, kKilometers, kGallons, kLiters, kUSDollars, kCanadianDollars}) EnableControl(id, true);
    const std::string code = Code();
    std::vector<int> sorts;
    if (Among(code, {"JSM", "JTR", "TXD", "IRP"})) {
        sorts = {kJurisdiction};
    } else if (Among(code, {"TSM", "TDT", "FDT", "TCN", "FPS", "BFU"})) {
        sorts = {kDate, kTrip, kUnit};
    } else if (Among(code, {"EQP", "OVU", "WDT", "EQI", "OOR"})) {
        sorts = {kUnit};
    } else if (code == "TPM") {
        sorts = {kDate, kTrip, kUnit, kJurisdiction};
    } else if (code == "FCN") {
        sorts = {kTrip, kUnit, kJurisdiction};
    } else if (code == "UHY") {
        sorts = {kDate, kUnit};
    }
    for (int id : sorts) EnableControl(id, true);

    // A second, separate choice by code that mostly takes units away. IRP, for example, gets the
    // jurisdiction sort above and keeps only miles and kilometers here, while TSM matches no
    // branch and keeps all units.
    if (Among(code, {"EQI", "TRA", "IJC", "UHY"})) {
        for (int id : {kMiles, kKilometers, kGallons, kLiters, kUSDollars, kCanadianDollars}) EnableControl(id, false);
    } else if (code == "IRP") {
        for (int id : {kGallons, kLiters, kUSDollars, kCanadianDollars}) EnableControl(id, false);
    } else if (code == "WDT") {
        for (int id : {kGallons, kLiters}) EnableControl(id, false);
    } else if (code == "LAT") {
        for (int id : {kUSDollars, kCanadianDollars}) EnableControl(id, false);
    } else if (code == "TRO") {
        for (int id : {kGallons, kLiters, kUSDollars, kCanadianDollars}) EnableControl(id, false);
        // TRO is in none of the sort lists above, so its one sort order is enabled here.
        EnableControl(kUnit, true);
    }
}
