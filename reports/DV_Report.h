// The database report: a framed report built for one report code from the report catalogue (SelectionTitle), the
// code's options (SelectionOptions) and restriction lists (SelectedFleets, SelectedUnits, SelectedTrailers,
// SelectedTrips, SelectedStates), with its page header, title block and footer in the report font. The generator
// of the code (Generate) then adds the body rows, splitting long output into continuation parts.
#pragma once

#include "foundation/db/DB_Record.h"
#include "foundation/report/RPT_RptWFtrs.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class DV_ReportContinuation;

class DV_Report : public RPT_RptWFtrs {
public:
    // Reads everything the generators need; part numbers above 1 are continuation parts ("Title 2", ...). A missing
    // catalogue or options row clears the success flag (the record then holds the columns' defaults), as does a
    // restriction list that cannot be read whole.
    explicit DV_Report(const char* code, int part = 1);
    // A continuation part of first: its settings, company and title copied from first rather than read again (its
    // option records stay unread: generators ask the first part for options).
    DV_Report(const DV_Report& first, int part);
    ~DV_Report() override;

    // Fills the body by the generator of the code; an unknown code is refused with a message and clears the
    // success flag.
    virtual void Generate();

    // Defines the shared named styles on first use (re-sizes them to the font later) and attaches them and the
    // sections' default styles to the report. A style that cannot be made clears the report's success flag.
    static void BuildStyleSheet(DV_Report& report, const std::string& faceName, int pointSize);

    // Sets a column's width in characters; with grow, a column already at least that wide becomes 2 wider
    // instead. Nothing when the report has no such column.
    static void SizeColumn(RPT_Report& report, unsigned column, unsigned width, bool grow);

    bool IsFleetSelected(const std::string& fleet) const;
    bool IsJurisdictionSelected(const std::string& abbreviation) const;

    // The unit-and-trip restriction as joins of standard SQL: "Units JOIN Trips ON ..." with the selected units,
    // fleets and trips of this code joined in, and the detail table (TripLegs, TripStops) joined to Trips. The
    // restriction terms (SelectionCode = this code, quoted) are added to the where clause with " and ".
    void BuildRestrictionJoin(std::string& table, std::string& where, const char* detail = nullptr) const;
    // The same over trailers: Trailers (or the selected trailers) joined to Trips by the trip's trailer.
    void BuildTrailerRestrictionJoin(std::string& table, std::string& where, const char* detail = nullptr) const;
    // The term that puts a date column inside the report's date range, the whole last day included (the end
    // bound "... 11:59 pm" stands for the end of that day); empty when the report has no date bound.
    std::string DateTerm(const char* column, const char* table = nullptr) const;
    // The range's last day as the database reads it ("yyyy-mm-dd"), so that its year and quarter are those of the
    // rows DateTerm takes: a tax year typed with two digits ("24-3-31") is the year the database reads (2024).
    // The text as it stands when the database layer does not read it.
    std::string LastDayAsRead() const;
    // The sort clause as a statement's order by, for rows that `key` (its columns, ", " between them) tells apart:
    // empty values of the sort come first on both engines (as the file engine puts them), and rows alike in the
    // sort come by the key, so a report lists them in one order whichever engine reads them and however it reads.
    std::string OrderBy(const char* key) const;
    // The items of a sort clause ("Trips.StartDate, TripLegs.LegSequence"), without their leading blanks.
    static std::vector<std::string> SortItems(const std::string& clause);

    // The work tables of the reports (private to the connection): true when the statement ran.
    bool FillTripFuel(bool stopDate, bool qualifiedUnits);
    // The stops that FillTripFuel takes: the table part and where clause (date of the stop or start of the trip,
    // qualified units only or all, the report's restrictions).
    void TripFuelSource(bool stopDate, bool qualifiedUnits, std::string& from, std::string& where) const;
    // One grouped select of a report's sums ("SELECT columns FROM from [WHERE where] GROUP BY groupBy"), a part of
    // a union that reads several sums from one state of the database.
    static std::string GroupedSelect(const std::string& columns, const std::string& from, const std::string& where,
                                     const std::string& groupBy);
    bool FillTruckDistances();
    bool FillTruckGallons();
    bool FillTrailerDistances();
    // The select of the fuel per unit and jurisdiction that FillTruckGallons sets (columns UnitID, Jurisdiction,
    // Gallons, TaxableGallons).
    std::string TruckGallonsSelect() const;
    // A jurisdiction column as the reports list it: the old codes of Quebec (PQ) and Newfoundland (NF) read as QC
    // and NL, every other code as it stands (an SQL expression both engines take in a select, group or order).
    static std::string CurrentJurisdiction(const std::string& column);

    // Generators.
    void GenerateTXD();
    void GenerateJSM();
    void GenerateTSM();
    void GenerateEQP();
    void GenerateTDT();
    void GenerateFDT();
    void GenerateTCN();
    void GenerateFCN();
    void GenerateTPM();
    void GenerateJTR();
    void GenerateJTL();
    // The late data report's sections: filed with their periods, not filed, not filed for weight-distance.
    void GenerateLAT(bool first, bool second, bool third);
    void GenerateIRP();
    void GenerateUHY();
    void GenerateWDT();
    void GenerateARC();
    // One weight-distance jurisdiction's section, appended through the report's continuation rule.
    void GenerateWDTSection(const std::string& jurisdiction, DV_ReportContinuation& rule);

    // The column headings and the column layout of a part of the long reports.
    void AddTSMHeadings(DV_Report& part);
    void SizeTSMColumns(DV_Report& part);
    void AddEQPHeadings(DV_Report& part);
    void SizeEQPColumns(DV_Report& part);
    void AddTDTHeadings(DV_Report& part);
    void SizeTDTColumns(DV_Report& part);
    void AddTCNHeadings(DV_Report& part);
    void SizeTCNColumns(DV_Report& part);
    void AddFCNHeadings(DV_Report& part);
    void SizeFCNColumns(DV_Report& part);
    void AddTPMHeadings(DV_Report& part);
    void SizeTPMColumns(DV_Report& part);
    void AddJTRHeadings(DV_Report& part);
    void SizeJTRColumns(DV_Report& part);
    void AddJTLHeadings(DV_Report& part);
    void SizeJTLColumns(DV_Report& part);
    void AddLATHeadings(DV_Report& part);
    void SizeLATColumns(DV_Report& part);
    void AddIRPHeadings(DV_Report& part);
    void SizeIRPColumns(DV_Report& part);
    void AddUHYHeadings(DV_Report& part);
    void SizeUHYColumns(DV_Report& part);
    void AddWDTHeadings(DV_Report& part);
    void SizeWDTColumns(DV_Report& part);
    // The legs the IRP report counts: the table part and where clause (date range, selected trips).
    void IrpLegSource(std::string& table, std::string& where) const;

    // "Table.Jurisdiction IN (...)" over the report's selected jurisdictions, quoted; empty when none is selected.
    std::string JurisdictionTerm(const char* table) const;
    void GenerateTRO();
    void GenerateIJC();
    void GenerateBFU();
    void GenerateFPS();
    void GenerateEQI();
    void GenerateTRA();
    void GeneratePEI();

    // Appends the weight-distance section of one jurisdiction (DV_ReportWDSection.h) through the WDT report's
    // continuation rule, which starts a new part with the WDT headings when the current one is full; the options
    // are those of the report's first part.
    static void WDSection(DV_Report& first, const std::string& jurisdiction, DV_ReportContinuation& rule);

    // The chain of parts, this one first, as separate reports (the next-part links are cleared); for the window
    // that takes them over.
    std::vector<std::unique_ptr<RPT_RptWFtrs>> TakeParts();
    // Deletes this report's continuation parts (not this one).
    void DeleteNextParts();

    bool success = true;
    std::string code;
    std::string title;
    std::string distanceLabel;
    std::string fuelLabel;
    std::string currencyLabel;
    DV_Report* next = nullptr;
    DB_Record catalogue;
    DB_Record options;
    std::string fromDate;
    std::string toDate;
    std::vector<std::string> fleets;
    std::vector<std::string> units;
    std::vector<std::string> trailers;
    std::vector<std::string> trips;  // sorted ascending
    std::vector<std::string> jurisdictions;
    int unitPageBreak = 0;
    int kilometres = 0;
    int liters = 0;
    int canadianDollars = 0;
    // The weight-distance sections told once that their Canadian dollars convert at another quarter's rate.
    bool toldExchangeRateStandIn = false;
    unsigned char quarter = 0;
    std::string restriction;
    std::string whereText;
    std::string sortClause;
    std::string distanceUnitCode;
    std::string fuelUnitCode;
    std::string currencyCode;

    // The option column's text as read at construction.
    std::string Option(const char* column) const;
    bool Restricted(const char* column) const { return Option(column) == "Y"; }

private:
    std::string company_;    // the company's name, as read by the first part
    std::string baseTitle_;  // the catalogue's title, without a part number
    bool settingsRead_ = true;
    bool optionsRead_ = false;

    void ReadOptions();
    // Appends the column's values to the list in their byte order; false when the select failed or its read broke
    // off.
    bool ReadList(const char* table, const char* column, const std::string& where, std::vector<std::string>& list);
    void BuildRestrictionText();
    void BuildSortClause();
    void WritePageHeader(const std::string& company);
    void WriteTitleBlock();
};

// The shared list of named report styles (defined by the first DV_Report built).
class RPT_StyleList;
RPT_StyleList& DV_ReportStyles();

// Prince Edward Island's rates by a unit's age (1 to 10) from PEITaxRates, in the order of Age; true when ten rows
// were read.
bool LoadPEITaxRates(std::array<double, 10>& rates);
