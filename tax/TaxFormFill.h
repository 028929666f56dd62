// Filling a tax form: the quarter's figures written into the defined names of a freshly loaded form template for
// one jurisdiction. The template decides what is filled: a value goes only where the workbook has a name of the
// fill's vocabulary; every name it lacks is skipped, and the workbook's own formulas compute the tax. The fill
// works on any workbook through TaxFormSheet, so that it runs without a window.
#pragma once

#include "tax/DV_TaxCalcs.h"

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What the fill needs of a form's workbook, cell by defined name. A name that the workbook lacks reads as empty
// and takes no writes.
class TaxFormSheet {
public:
    virtual ~TaxFormSheet() = default;
    virtual bool HasName(std::string_view name) const = 0;
    // The cell's text as it holds it (a fuel-type list such as "D,G" before the fill writes its number).
    virtual std::string Text(std::string_view name) const = 0;
    virtual double Number(std::string_view name) const = 0;
    virtual std::string Formula(std::string_view name) const = 0;
    virtual void WriteText(std::string_view name, std::string_view text) = 0;
    virtual void WriteNumber(std::string_view name, double value) = 0;
    // Number format of the cell, or of every member of a series when the name is a series' stem.
    virtual void SetFormat(std::string_view name, std::string_view format) = 0;
    virtual void Lock(std::string_view name) = 0;
};

// One entry of the average distance per fuel unit: the fuel-type text, its index and the value.
struct AvgDPFEntry {
    std::string fuelTypes;
    int index = 0;
    double value = 0;
};

// The quantities of a series (FillNumberedCells).
enum class FillQuantity {
    TotalDistance = 1, TollDistance = 2, TotalFuel = 3, TaxRate = 4, Zero = 5, CalculatedFuel = 6, BulkFuel = 7,
    RetailFuel = 8, SurchargeRate = 9, TaxableDistance = 11, OtherDistanceOwnSum = 13, OtherKMs = 14
};

class TaxFormFill {
public:
    // The fill of one form: the computed quarter, the form, its fuel type ("" when it is not kept per fuel type),
    // whether it shows kilometres, litres and Canadian dollars, and today's date ("m/d/yyyy"; the clock's when
    // empty).
    TaxFormFill(const DV_TaxCalcs& calcs, const TaxForm& form, std::string fuelType, bool metric,
                std::string today = "");

    // Writes the identity, dates, period, vehicles, conversion rate, quarter totals, the jurisdiction's figures,
    // the country totals and the weight-distance names of jurisdiction J. False when any read of the fill failed,
    // its schedule's among them: the sheet then holds part of the figures and is no return (the later names stay
    // unwritten).
    bool Fill(TaxFormSheet& sheet, std::string_view jurisdiction);

    // Fills the series name1, name2 ... up to the first missing member with one quantity of a chain.
    void FillNumberedCells(TaxFormSheet& sheet, std::string_view name, const std::vector<FuelTypeTotals>& chain,
                           FillQuantity quantity);
    // The averages of distance per fuel unit: from the template's "AvgDPF" cells when they hold values (answers
    // true), else computed per fuel type with the decimals of the template's first ROUND.
    bool ComputeAvgDPF(TaxFormSheet& sheet);

    bool HasData() const { return hasData_; }
    void SetHasData() { hasData_ = true; }
    // False when the fill ended early: a form kept per fuel type whose fuel-type cells refuse its fuel type.
    bool Completed() const { return completed_; }
    // The "IFTADist" series: the distance in the agreement's jurisdictions of each cell's fuel types (filled by
    // the schedule).
    void FillIFTADist();
    // The "FuelType" cells of a form kept per fuel type: the first one takes the fuel type's name when empty, or
    // must list its abbreviation; of a series, the member holding the abbreviation gets "TRUE". False (the fill
    // ends) when no cell takes the fuel type; "Unable to find Fuel Type cell" when the form has none.
    bool MarkFuelType(TaxFormSheet& sheet);
    // "AccountNumber" (the jurisdiction's fuel account, empty without one), "FEINNumber" and "SSNNumber" (the
    // business's FEIN) and "LicenseNumber" (the fleet's licence number), where the form has them.
    void WriteAccountNumbers(TaxFormSheet& sheet, std::string_view jurisdiction);

    // Called when the template has "Jurisdiction1" (the schedule, after the quarter totals), and on forms of New
    // Mexico for the weight-class schedule; both set the has-data flag through SetHasData.
    std::function<void(std::string_view jurisdiction)> FillSchedule;
    std::function<void()> FillWeightClasses;
    const std::vector<AvgDPFEntry>& AvgDPF() const { return avgDPF_; }
    // The jurisdiction entries the fill built from TaxData.
    std::vector<FuelTypeTotals>& JurisdictionEntries() { return entries_; }

private:
    bool FillAll(TaxFormSheet& sheet, std::string_view j);
    // True once a read of this fill has failed (the database layer has reported an error since it began).
    bool ReadFailed() const;
    void FillIdentity(TaxFormSheet& sheet);
    void FillDates(TaxFormSheet& sheet, std::string_view j);
    void FillVehicles(TaxFormSheet& sheet);
    bool ReadJurisdictionEntries(std::string_view j);
    void FillCountryTotals(TaxFormSheet& sheet, std::string_view j);
    void FillWeightDistance(TaxFormSheet& sheet, std::string_view j);
    void FillMichiganFuel(TaxFormSheet& sheet);
    // The fuel types a cell covers: the form's own, else the cell's list, else every fuel type. The country and
    // agreement totals (cellFirst) take the cell's list before the form's own fuel type.
    std::vector<std::string> FuelTypesOf(const std::string& cellText, bool cellFirst = false) const;
    std::string NonMemberJurisdictions() const;
    double Quantity(const std::vector<FuelTypeTotals>& chain, const std::vector<std::string>& fuels, FillQuantity q);

    const DV_TaxCalcs& calcs_;
    TaxForm form_;
    std::string fuelType_;
    bool metric_;
    std::string today_;
    std::string jurisdiction_;
    bool hasData_ = false;
    bool completed_ = true;
    long errorsBefore_ = 0;  // errors the database layer had reported when the fill began
    TaxFormSheet* sheet_ = nullptr;
    std::vector<AvgDPFEntry> avgDPF_;
    std::vector<FuelTypeTotals> entries_;
    std::deque<FuelTypeEntry> entryTypes_;  // fuel types of TaxData rows that the quarter does not list
};

// The fuel-type abbreviations of a cell's list ("D, G" gives "D" and "G").
std::vector<std::string> SplitFuelTypes(std::string_view text);
