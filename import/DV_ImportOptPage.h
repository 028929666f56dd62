// The page "Options" of the advanced importing settings: the current format's option switches, route type and
// borders flag, and the default values importers take for fields a line does not give (unit, prefix of special
// fuel-purchase trips, date, time, jurisdiction; the route-stop defaults shown read-only). Nothing here is stored
// in the database: it lives in the format object.
#pragma once

#include "foundation/ui/TQuorvPropertyPage.h"

class ImportFormat;

class DV_ImportOptPage : public TQuorvPropertyPage {
public:
    static constexpr int kResource = 1060;
    enum : int {
        kSameUnit = 102, kStoreBad = 103, kMatchTrips = 104, kCityComma = 126, kPrefixLabel = 109, kPrefix = 110,
        kUnitLabel = 108, kUnit = 107, kDateLabel = 111, kDate = 114, kTime = 101, kJurisdictionLabel = 833,
        kJurisdiction = 125, kRouteGroup = 827, kPractical = 828, kShortest = 829, kNational = 830,
        kTollDiscouraged = 831, kTrailer53 = 832, kBorders = 862, kStopDefaults = 124, kStopType = 119,
        kFuelUnits = 120, kValidReceipt = 106, kTaxable = 121, kTaxPaid = 123, kBulk = 122
    };

    DV_ImportOptPage(TPropertyDialog* sheet, int kind, ImportFormat* format);

    // The unit and jurisdiction lists, once; the defaults they select are taken into the format.
    void FillLists();
    // Shows the format (a new one, or the current one after a change).
    void ShowFormat(ImportFormat* format);
    // Takes the controls into the format.
    void Store();
    bool KillActive() override;

private:
    // Positions of the kind's fields the page reads and writes (-1: none).
    struct Positions {
        int unit = 1, prefix = 0, date = -1, date2 = -1, time = -1, time2 = -1, jurisdiction = -1;
    };
    Positions PositionsOf() const;
    void SetDefault(int position, const std::string& value);
    std::string Text(int id) const;
    // The control's first `characters` letters (a box's width counts letters, never the bytes of their UTF-8 text).
    std::string Text(int id, int characters) const;
    void SetText(int id, const std::string& text);
    bool Checked(int id) const;
    void SetChecked(int id, bool checked);
    void EnableControls();

    int kind_;
    ImportFormat* format_;
};
