// The close-out stamps of a trip's legs as the database holds them for certain: those a save compares the stored
// stamps with to take another user's close-out onto the leg whose row it was written on, the number each leg's row
// is stored under, and how a save not yet committed is given back or settled.
#include "shell/DV_TripSheetBody.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "platform/os/MessageBox.h"

#include <array>
#include <map>
#include <optional>
#include <string>

void DV_TripSheetBody::SaveRolledBack() {
    if (savePending_) {
        loadedStamps_ = stampsBeforeSave_;
        loadedJurisdictions_ = jurisdictionsBeforeSave_;
        // The rows are back under the numbers they had before the first save not yet committed.
        for (TripLeg* leg = first_.get(); leg; leg = leg->next.get()) {
            if (!leg->storedSequence)
                continue;
            if (auto before = sequencesBeforeSave_.find(*leg->storedSequence); before != sequencesBeforeSave_.end())
                leg->storedSequence = before->second;
        }
    }
    sequencesBeforeSave_.clear();
    savePending_ = false;
}

void DV_TripSheetBody::SaveCommitted() {
    sequencesBeforeSave_.clear();
    savePending_ = false;
}

void DV_TripSheetBody::SettlePendingSave(const std::string& number) {
    if (!savePending_)
        return;
    using Stamps = std::map<short, std::array<short, 4>>;
    const auto stamped = [](const Stamps& all) {
        Stamps out;
        for (const auto& [sequence, stamp] : all)
            if (stamp != std::array<short, 4>{})
                out.emplace(sequence, stamp);
        return out;
    };
    // Every stored leg: with no leg closed out the stamps are alike either way, and the legs' numbers and
    // jurisdictions tell (a leg inserted or deleted, or its jurisdiction typed over).
    std::string where;
    DB_Query::MakeCondition(where, "TripNumber", number);
    DB_Query q("TripLegs", "LegSequence, Jurisdiction, CloseOutQuarter, CloseOutYear, CloseOutWDMonth, CloseOutWDYear",
               where.c_str());
    if (!q.RunSelect())
        return;
    Stamps stored;
    std::map<short, std::string> jurisdictions;
    while (q.FetchNext()) {
        short sequence = 0;
        std::array<short, 4> stamp{};
        q.GetShort(0, sequence);
        q.GetString(1, jurisdictions[sequence]);
        for (int i = 0; i < 4; ++i)
            q.GetShort(i + 2, stamp[static_cast<size_t>(i)]);
        if (stamp != std::array<short, 4>{})
            stored[sequence] = stamp;
    }
    const bool read = !q.FetchFailed();
    q.CloseTable();
    if (!read)
        return;
    if (stored == stamped(loadedStamps_) && jurisdictions == loadedJurisdictions_)
        SaveCommitted();
    else if (stored == stamped(stampsBeforeSave_) && jurisdictions == jurisdictionsBeforeSave_)
        SaveRolledBack();
}

bool DV_TripSheetBody::KeepStoredCloseOuts(const std::string& number) {
    std::string where;
    DB_Query::MakeCondition(where, "TripNumber", number);
    where += " and (CloseOutQuarter is not null or CloseOutWDMonth is not null)";
    DB_Query q("TripLegs", "LegSequence, Jurisdiction, CloseOutQuarter, CloseOutYear, CloseOutWDMonth, CloseOutWDYear",
               where.c_str());
    // Held until the save ends, so that a close-out cannot slip in between this read and the rewrite.
    gDatabase.SetTempIsolation2();
    bool ok = q.RunSelect();
    bool lost = false;
    while (ok && q.FetchNext()) {
        short sequence = 0, quarter = 0, year = 0, wdMonth = 0, wdYear = 0;
        std::string jurisdiction;
        q.GetShort(0, sequence);
        q.GetString(1, jurisdiction);
        q.GetShort(2, quarter);
        q.GetShort(3, year);
        q.GetShort(4, wdMonth);
        q.GetShort(5, wdYear);
        const std::array<short, 4> stored{quarter, year, wdMonth, wdYear};
        if (auto known = loadedStamps_.find(sequence); known != loadedStamps_.end() && known->second == stored)
            continue; // stamped already when the trip was loaded: the sheet carries it
        // The leg stored under that number, which inserts and deletes on the sheet may have renumbered.
        TripLeg* leg = FindStoredLeg(sequence);
        if (!leg || leg->Jurisdiction != jurisdiction) {
            lost = true;
            continue;
        }
        if (quarter != 0) {
            leg->CloseOutQuarter = quarter;
            leg->CloseOutYear = year;
        }
        if (wdMonth != 0) {
            leg->CloseOutWDMonth = wdMonth;
            leg->CloseOutWDYear = wdYear;
        }
    }
    ok = ok && DBSqlCode() >= 0;
    q.CloseTable();
    gDatabase.SetTempIsolation0();
    if (ok && lost) {
        platform::BoxRequest box;
        box.title = "Trip not saved";
        box.text = "A quarter was closed out for trip " + number +
                   " while it was open here, and its closed-out legs are no longer on the sheet.\n"
                   "The trip was not saved: open it again to see the closed-out legs, then make the change again.";
        box.icon = platform::BoxIcon::Warning;
        platform::ShowMessageBox(box);
    }
    return ok && !lost;
}

TripLeg* DV_TripSheetBody::FindStoredLeg(short storedSequence) const {
    for (TripLeg* leg = first_.get(); leg; leg = leg->next.get())
        if (leg->storedSequence == storedSequence)
            return leg;
    return nullptr;
}
