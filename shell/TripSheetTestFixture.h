// The trip sheet tests' fixture: a database on both engines with units, trips and legs written directly, the
// trip sheet's panes as the client area builds them (without a window), and a second connection that holds rows.
#pragma once

#include "foundation/db/DBHelpers.h"
#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/NumberFormat.h"
#include "platform/window/Application.h"
#include "platform/window/CommandTable.h"
#include "platform/window/ModalScript.h"
#include "shell/DV_NewTripDlg.h"
#include "foundation/ui/TInputDialog.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/DV_TripSheetID.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/FindAdjacentTrip.h"
#include "shell/testing/WindowTesting.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestFiles.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>


using shelltest::Stored;

namespace {


constexpr const char* kLocked =
    "The trip that you are trying to read is locked.  DERVANE is reverting to the last trip that is not locked";

// One trip sheet window's panes, as the client area builds them.
struct Sheet {
    std::unique_ptr<DV_TripSheetLayout> layout = std::make_unique<DV_TripSheetLayout>();
    DV_TripSheetBody* legs = new DV_TripSheetBody(layout.get());
    DV_TripSheetID* header = new DV_TripSheetID(layout.get(), legs);

    std::string Cell(const char* name) { return Text(*header, name); }
    static std::string Text(DV_BaseSS& pane, const char* name, int rows = 0) {
        std::string text;
        pane.GetNamedText(name, text, rows);
        return text;
    }
};

// Another user: a second connection to the same database.
class OtherUser {
public:
    explicit OtherUser(testsupport::TestDatabase& database) {
        database.Configure(db_);
        ok_ = db_.OpenDB();
    }
    ~OtherUser() { db_.RollbackWork(); db_.CloseDB(); }
    bool Ok() const { return ok_; }

    // Holds a trip as a trip sheet does: read under a row lock and written back, not committed.
    bool Hold(const std::string& number) {
        DB_Record trip("Trips", "*", Where(number).c_str());
        trip.UseDatabase(db_);
        db_.SetTempIsolation2();
        bool locked = false;
        const bool found = trip.Read(&locked);
        db_.SetTempIsolation0();
        trip.SetModified(true);
        return found && !locked && trip.Save();
    }
    // Whether a read under a row lock is refused because someone else holds the trip.
    bool FindsLocked(const std::string& number) {
        DB_Record trip("Trips", "*", Where(number).c_str());
        trip.UseDatabase(db_);
        db_.SetTempIsolation2();
        bool locked = false;
        trip.Read(&locked);
        db_.SetTempIsolation0();
        db_.RollbackWork();
        return locked;
    }
    void Commit() { db_.CommitWork(); }
    // Runs a statement in this user's open transaction; false when it failed.
    bool Exec(const std::string& sql) {
        DB_Query q;
        q.UseDatabase(db_);
        q.SetStatement(sql);
        return q.RunStatement() && DBSqlCode() >= 0;
    }
    // Holds the first leg of a trip as a legs sheet being saved would.
    bool HoldLeg(const std::string& number) {
        std::string where;
        DB_Query::MakeCondition(where, "TripNumber", number);
        DB_Record leg("TripLegs", "*", where.c_str());
        leg.UseDatabase(db_);
        db_.SetTempIsolation2();
        bool locked = false;
        const bool found = leg.Read(&locked);
        db_.SetTempIsolation0();
        return found && !locked;
    }

private:
    static std::string Where(const std::string& number) {
        std::string where;
        DB_Query::MakeCondition(where, "Number", number);
        return where;
    }
    DB_General db_;
    bool ok_ = false;
};

class TripSheetTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() {
        platform::Application::Ensure();
        SetTripSheetTemplateFolder(TRIPSHEET_TEMPLATE_DIR);
    }
    void SetUp() override {
        DbTest::SetUp();
        LastTripStartDate().clear();
    }

    std::unique_ptr<Sheet> Open(const std::string& trip = {}, const std::string& entry = "D") {
        auto sheet = std::make_unique<Sheet>();
        sheet->layout->SetHeaderPane(sheet->header);
        EXPECT_TRUE(sheet->layout->LoadLegsTemplate(entry));
        EXPECT_TRUE(sheet->layout->LoadHeaderTemplate(trip));
        return sheet;
    }
    void Unit(const std::string& id, char odometer = 'M', const char* active = "Y") {
        Exec("insert into Units (ID, ActiveUnit, Driver, OdometerRecords, LicenseNumber) values ('" + id + "', '" +
             active + "', 'Driver of " + id + "', '" + std::string(1, odometer) + "', 'PL-" + id + "')");
    }
    void Trip(const std::string& number, const std::string& start, const std::string& unit = "U1") {
        Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values ('" + number + "', '" + unit + "', '" +
             start + "', '" + start + "')");
    }
    void Leg(const std::string& trip, int sequence, const char* jurisdiction, double nonToll, double exitOdometer,
             double toll = 0) {
        char sql[512];
        std::snprintf(sql, sizeof sql,
                      "insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles, "
                      "TollMiles, ExitOdometer) values ('%s', %d, '%s', '2026-03-01 08:00:00', %.17g, %.17g, %.17g)",
                      trip.c_str(), sequence, jurisdiction, nonToll, toll, exitOdometer);
        Exec(sql);
    }
    // Every stored value of the trip and its legs, to compare a database before and after.
    static std::string Dump(const std::string& trip) {
        std::string out;
        for (const char* table : {"Trips", "TripLegs"}) {
            std::string where;
            DB_Query::MakeCondition(where, std::string(table) == "Trips" ? "Number" : "TripNumber", trip);
            DB_Query q(table, "*", where.c_str(), nullptr, nullptr,
                       std::string(table) == "Trips" ? nullptr : "LegSequence");
            if (!q.RunSelect())
                return "select failed";
            while (q.FetchNext()) {
                for (int i = 0; i < q.GetFieldCount(); ++i) {
                    std::string value;
                    q.GetString(i, value);
                    out += (q.IsNull(i) ? std::string("NULL") : value) + "|";
                }
                out += "\n";
            }
            q.CloseTable();
        }
        return out;
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown())
            texts.push_back(box.text);
        return texts;
    }
};

} // namespace
