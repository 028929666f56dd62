// The pick lists of the fleet/unit/trailer page: the IDs of the active units (or the trailer numbers) with the
// report's chosen ones marked, and "Clear All", which unmarks them all; OK replaces the report's SelectedUnits
// (SelectedTrailers) rows by the marked entries and commits them. When that fails nothing of it is kept: the user
// is told and the dialog stays open.
#pragma once

#include "platform/window/Dialog.h"

#include <string>
#include <vector>

class DB_Record;
class QListWidget;

class DV_PickListDlg : public platform::Dialog {
public:
    enum Kind { kUnits, kTrailers };
    static constexpr int kUnitResource = 1400, kTrailerResource = 1401, kList = 101, kClearAll = 102;

    // `selectedChecked`: the page's "Selected units" ("Selected trailers") option is checked.
    DV_PickListDlg(QWidget* parent, Kind kind, DB_Record& title, DB_Record& options, bool selectedChecked);

    void TransferData(platform::Transfer direction) override;
    void CmOk() override;
    // "Clear All": no entry stays marked.
    void ClearAll();
    // OK stored at least one row.
    bool StoredAny() const { return storedAny_; }
    // Marks every entry whose text is one of `texts` (exactly, case and all), in one change of the list's
    // selection; the other entries keep their marks.
    static void MarkEntries(QListWidget& list, const std::vector<std::string>& texts);

protected:
    void SetupWindow() override;

private:
    std::string Code() const;

    Kind kind_;
    DB_Record& title_;
    DB_Record& options_;
    bool selectedChecked_;
    bool storedAny_ = false;
    bool stored_ = false;
    bool whole_ = true;  // the list and the report's marks were read whole
};
