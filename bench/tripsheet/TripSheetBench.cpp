// Trips of 20, 200 and 2,000 legs (or --legs=N,...) in the trip sheet's legs pane against the same rows read and
// written with plain SQL through the engine on the same database, taken in turn round by round, on SQLite and, when
// DERVANE_PG_PORT names a server, PostgreSQL:
//   - the first load into a newly opened sheet (opening the template is not timed), which grows the grid from the
//     template's rows to the trip's legs: what a user waits for;
//   - a reload, alternating between two trips with other jurisdictions, dates, odometers and distances (the sheet
//     leaves a cell alone when it is given the value it holds, so reloading one trip would cost less);
//   - a save (the legs replaced in one transaction, every insert checked), against deleting and inserting the rows
//     as they were read.
// Each round checks that both sides read the same legs (count, sequences, jurisdictions, and the trip's distance: the
// sheet's by its last exit odometer, which its formulas add up leg by leg) or left the same rows.
// Goal: the sheet at most 2 times the plain SQL.
#include "bench/common/SideBySide.h"
#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/util/Conversions.h"
#include "platform/spreadsheet/Book.h"
#include "platform/sql/Engine.h"
#include "platform/window/Application.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/TripLeg.h"
#include "testsupport/TestDatabase.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kStates[] = {"IL", "IN", "OH", "PA", "NY", "NJ", "MD", "VA", "WV", "KY"};
constexpr double kGoal = 2.0;

std::unique_ptr<testsupport::TestDatabase> gDb;

// Trip `which` (0, 1 or 2) of the given number of legs.
std::string TripName(int legs, int which) {
    std::string name = std::to_string(legs);
    name.insert(0, 1, 'B');
    return name + "-" + std::to_string(which);
}

// A fresh database of the engine with three trips of each size: the second has other jurisdictions, dates,
// odometers and distances; the third differs in every column the pane shows.
bool Open(testsupport::Engine engine, const std::vector<int>& sizes) {
    gDatabase.CloseDB();
    gDb = std::make_unique<testsupport::TestDatabase>(engine);
    if (!gDb->Ready())
        return false;
    DBSetMessageLevel(0); // no "DB.msg" trace, as the program runs unless its settings ask for one
    gDb->Configure(gDatabase);
    if (!gDatabase.OpenDB())
        return false;
    auto* c = gDatabase.Connection();
    c->ExecuteScript("insert into Units (ID) values ('U1');");
    const char* const starts[] = {"2026-03-01 08:00:00", "2026-03-03 08:00:00", "2026-03-05 08:00:00"};
    const char* const dates[] = {"2026-03-01 09:00:00", "2026-03-03 14:30:00", "2026-03-05 06:15:00"};
    std::unique_ptr<platform::sql::Statement> trip, insert;
    c->Prepare("insert into Trips (Number, UnitID, StartDate, EndDate) values (?, 'U1', ?, ?)", trip);
    c->Prepare("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, ExitOdometer, NonTollMiles, "
               "TollMiles, Loaded, Taxable, MajorHighways, PermitNumber, PermitCost) values "
               "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               insert);
    for (int legs : sizes)
        for (int which = 0; which < 3; ++which) {
            trip->BindText(0, TripName(legs, which));
            trip->BindText(1, starts[which]);
            trip->BindText(2, starts[which]);
            if (trip->Execute().IsError())
                return false;
            const bool other = which == 2; // loaded, taxable, highways and permit differ too
            for (int n = 1; n <= legs; ++n) {
                insert->BindText(0, TripName(legs, which));
                insert->BindInt(1, n);
                insert->BindText(2, kStates[(n + 3 * which) % 10]);
                insert->BindText(3, dates[which]);
                insert->BindDouble(4, 1000 + n * (37.3 + which));
                insert->BindDouble(5, 35.3 + n * (0.01 + 0.02 * which));
                insert->BindDouble(6, 2 + 1.5 * which);
                insert->BindText(7, other ? "N" : "Y");
                insert->BindText(8, other ? "N" : "Y");
                insert->BindText(9, other ? "I-80" : "");
                insert->BindText(10, other ? "P-1234" : "");
                insert->BindDouble(11, other ? 12.5 : 0);
                if (insert->Execute().IsError())
                    return false;
            }
        }
    return !c->Commit().IsError();
}

// The legs pane of a trip sheet with the distance-entry template, in kilometres (every value converted), as a
// newly opened sheet has it (its few empty leg rows).
struct Pane {
    DV_TripSheetLayout layout;
    DV_TripSheetBody* legs = new DV_TripSheetBody(&layout);
    Pane() {
        legs->LoadTemplate(TripSheetTemplatePath("TSDists"));
        legs->ReadLayout();
        legs->SetDistanceUnit('K');
    }
};

// What both sides must have read: how many legs, each leg's sequence with its jurisdiction (in any order: the pane
// keeps its own list), and the trip's distance in kilometres to the hundredth.
struct Digest {
    int legs = 0;
    long sequences = 0;
    std::size_t pairs = 0;
    double distance = 0;
    void Add(int sequence, std::string_view jurisdiction) {
        while (!jurisdiction.empty() && jurisdiction.back() == ' ')
            jurisdiction.remove_suffix(1);
        ++legs;
        sequences += sequence;
        pairs += std::hash<std::string>{}(std::to_string(sequence) + ":" + std::string(jurisdiction)) % 1000003;
    }
    std::string Text() const {
        return std::to_string(legs) + " legs, sequences " + std::to_string(sequences) + ", jurisdictions " +
               std::to_string(pairs) + ", " + bench::Rounded(distance, 2) + " km";
    }
};

std::string SheetDigest(const DV_TripSheetBody& legs) {
    Digest d;
    int last = 0;
    for (const TripLeg* leg = legs.FirstLeg(); leg; leg = leg->next.get()) {
        d.Add(leg->LegSequence, leg->Jurisdiction);
        last = std::max(last, static_cast<int>(leg->LegSequence));
    }
    if (last > 0)
        d.distance = legs.GetBook()->GetNumberRC(legs.GetHeaderRow() + last,
                                                 legs.GetColumn(DV_TripSheetBody::kExitOdometer)) -
                     legs.StartOdometer();
    return d.Text();
}

// What the pane reads: every column of the trip's legs that it keeps per leg.
constexpr const char* kColumns = "TripNumber, LegSequence, Jurisdiction, EnterDate, ExitOdometer, NonTollMiles, "
                                 "TollMiles, Loaded, Taxable, MajorHighways, PermitNumber, PermitCost, "
                                 "CloseOutQuarter, CloseOutYear, CloseOutWDMonth, CloseOutWDYear, DateImport";
constexpr int kColumnCount = 17;
enum class Kind { Text, Int, Real };
constexpr Kind kKinds[kColumnCount] = {Kind::Text, Kind::Int,  Kind::Text, Kind::Text, Kind::Real, Kind::Real,
                                       Kind::Real, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Real,
                                       Kind::Int,  Kind::Int,  Kind::Int,  Kind::Int,  Kind::Text};
struct PlainLeg {
    std::optional<std::string> text[kColumnCount];
    std::optional<double> number[kColumnCount];
};

std::vector<PlainLeg> PlainRead(const std::string& trip) {
    auto* c = gDatabase.Connection();
    std::unique_ptr<platform::sql::Statement> q;
    c->Prepare(std::string("select ") + kColumns + " from TripLegs where TripNumber = ? order by LegSequence", q);
    q->BindText(0, trip);
    q->Open(false);
    std::vector<PlainLeg> legs;
    while (q->Fetch().code == 0) {
        PlainLeg leg;
        for (int i = 0; i < kColumnCount; ++i) {
            if (q->IsNull(i))
                continue;
            if (kKinds[i] == Kind::Text)
                leg.text[i] = std::string(q->GetText(i));
            else
                leg.number[i] = kKinds[i] == Kind::Int ? static_cast<double>(q->GetInt(i)) : q->GetDouble(i);
        }
        legs.push_back(std::move(leg));
    }
    q->Close();
    // The statement goes before the transaction ends, so that its clean-up on the server (PostgreSQL's
    // DEALLOCATE) is paid here, as the sheet pays its own, and not by whichever side runs next.
    q.reset();
    c->Rollback();
    return legs;
}

std::string PlainDigest(const std::vector<PlainLeg>& legs) {
    Digest d;
    for (const PlainLeg& leg : legs) {
        d.Add(static_cast<int>(leg.number[1].value_or(0)), leg.text[2].value_or(""));
        d.distance += ConvertDistance(leg.number[5].value_or(0), 'M', 'K') + ConvertDistance(leg.number[6].value_or(0), 'M', 'K');
    }
    return d.Text();
}

// The rows a save left: how many, and their sums.
std::string StoredRows(const std::string& trip) {
    auto* c = gDatabase.Connection();
    std::unique_ptr<platform::sql::Statement> q;
    c->Prepare("select count(*), sum(LegSequence), sum(ExitOdometer), sum(NonTollMiles), sum(TollMiles) from TripLegs"
               " where TripNumber = ?",
               q);
    q->BindText(0, trip);
    q->Open(false);
    std::string text = "no rows";
    if (q->Fetch().code == 0)
        text = std::to_string(q->GetInt(0)) + " rows, sequences " + std::to_string(q->GetInt(1)) + ", odometers " +
               bench::Rounded(q->GetDouble(2), 2) + ", miles " + bench::Rounded(q->GetDouble(3), 2) + " and " +
               bench::Rounded(q->GetDouble(4), 2);
    q->Close();
    c->Rollback();
    return text;
}

// Deletes the trip's legs and inserts the rows given, in one transaction, every insert checked.
bool PlainWrite(const std::string& trip, const std::vector<PlainLeg>& legs) {
    auto* c = gDatabase.Connection();
    std::unique_ptr<platform::sql::Statement> del, insert;
    c->Prepare("delete from TripLegs where TripNumber = ?", del);
    del->BindText(0, trip);
    if (del->Execute().IsError())
        return false;
    c->Prepare(std::string("insert into TripLegs (") + kColumns +
                   ") values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               insert);
    for (const PlainLeg& leg : legs) {
        for (int i = 0; i < kColumnCount; ++i) {
            if (kKinds[i] == Kind::Text) {
                if (leg.text[i])
                    insert->BindText(i, *leg.text[i]);
                else
                    insert->BindNull(i);
            } else if (!leg.number[i]) {
                insert->BindNull(i);
            } else if (kKinds[i] == Kind::Int) {
                insert->BindInt(i, static_cast<int64_t>(*leg.number[i]));
            } else {
                insert->BindDouble(i, *leg.number[i]);
            }
        }
        if (insert->Execute().IsError())
            return false;
    }
    return !c->Commit().IsError();
}

void CompareSize(testsupport::Engine engine, int size) {
    const std::string where = std::to_string(size) + "-leg trip on " + testsupport::EngineName(engine);
    const std::string first = TripName(size, 0), second = TripName(size, 1);

    // The first load into a newly opened sheet.
    {
        std::unique_ptr<Pane> pane;
        bench::Compare("first load of a " + where + " into a newly opened sheet",
                       {"plain read", [&] { return PlainDigest(PlainRead(first)); }},
                       {"trip sheet",
                        [&] {
                            pane->legs->LoadLegs(first, false);
                            gDatabase.RollbackWork();
                            return SheetDigest(*pane->legs);
                        },
                        [&] {
                            pane.reset();
                            pane = std::make_unique<Pane>();
                            gDatabase.RollbackWork(); // what opening the sheet read is cleaned up with the opening
                        }},
                       size >= 2000 ? 5 : 9, kGoal);
    }
    // Reloads, alternating between two trips.
    {
        Pane pane;
        int plainTurn = 0, sheetTurn = 0;
        bench::Compare("reload of a " + where,
                       {"plain read", [&] { return PlainDigest(PlainRead(plainTurn++ % 2 ? second : first)); }},
                       {"trip sheet",
                        [&] {
                            pane.legs->LoadLegs(sheetTurn++ % 2 ? second : first, false);
                            gDatabase.RollbackWork();
                            return SheetDigest(*pane.legs);
                        }},
                       size >= 2000 ? 5 : 9, kGoal);
    }
    // Saves of the loaded trip, against writing back the rows as read.
    {
        Pane pane;
        pane.legs->LoadLegs(first, false);
        gDatabase.RollbackWork();
        std::vector<PlainLeg> rows;
        bench::Compare("save of a " + where,
                       {"plain delete and inserts", [&] { return PlainWrite(first, rows) ? "" : "write failed"; },
                        [&] { rows = PlainRead(first); }, [&] { return StoredRows(first); }},
                       {"trip sheet",
                        [&] {
                            pane.legs->SetModified(true);
                            const bool saved = pane.legs->SaveLegsResult(first) == DV_TripSheetBody::SaveResult::Saved &&
                                               gDatabase.CommitWork();
                            return std::string(saved ? "" : "save failed");
                        },
                        nullptr, [&] { return StoredRows(first); }},
                       size >= 2000 ? 5 : 9, kGoal);
    }
}

std::vector<int> Sizes(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--legs=", 0) != 0)
            continue;
        std::stringstream list(arg.substr(7));
        for (std::string n; std::getline(list, n, ',');)
            if (std::atoi(n.c_str()) > 0)
                sizes.push_back(std::atoi(n.c_str()));
    }
    if (sizes.empty())
        sizes = {20, 200, 2000};
    return sizes;
}

} // namespace

int main(int argc, char** argv) {
    platform::Application::Ensure(argc, argv);
    SetTripSheetTemplateFolder(TRIPSHEET_TEMPLATE_DIR);
    const std::vector<int> sizes = Sizes(argc, argv);
    std::vector<testsupport::Engine> engines{testsupport::Engine::SQLite};
    if (std::getenv("DERVANE_PG_PORT"))
        engines.push_back(testsupport::Engine::PostgreSQL);
    for (auto engine : engines) {
        if (!Open(engine, sizes)) {
            std::fprintf(stderr, "%s: cannot make the bench database\n", testsupport::EngineName(engine).c_str());
            return 1;
        }
        for (int size : sizes)
            CompareSize(engine, size);
    }
    gDatabase.CloseDB();
    gDb.reset();
    return 0;
}
