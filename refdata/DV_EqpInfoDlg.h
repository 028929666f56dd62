// The equipment dialog: the company's trucks (units) in a list beside four pages over the current unit's row of
// Units and its features. Units are retired, never deleted; typing a retired unit's ID offers to re-activate it.
#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>

#include "foundation/db/DB_Record.h"
#include "foundation/ui/DB_PropDlg.h"

class QListWidget;
class DV_EqpInfoPageDlg;

class DV_EqpInfoDlg : public DB_PropDlg {
public:
    static constexpr int kResourceId = 500;
    static constexpr int kUnitList = 560, kNewUnit = 561, kDeleteUnit = 562;

    // unitsInOpenTrips: the trucks the open trip sheets hold, saved or not; none is retired, as none that stored
    // trips name is.
    explicit DV_EqpInfoDlg(QWidget* parent, std::set<std::string> unitsInOpenTrips = {});
    ~DV_EqpInfoDlg() override;

    bool IsModified() override;
    void TransferData(platform::Transfer direction) override;
    void CmUndo() override;

    void CmNewUnit();
    void CmDeleteUnit();
    void EvUnitSelChange();
    // Rebuilds the selected line from the record's ID and the given owner and comment.
    void UpdateUnitLine(const std::string& owner, const std::string& comment);

    DB_Record& Unit() { return unit_; }
    QListWidget* UnitList() const;
    DV_EqpInfoPageDlg* Page(int index) const { return pages_[index]; }

    // Whether a trip names the unit; nothing when the trips cannot be read.
    static std::optional<bool> UnitUsedByTrips(const std::string& id);
    // The proposals' counter ("NewUnit%d"), shared by every equipment dialog of the run.
    static int& NewUnitCounter();

protected:
    void SetupWindow() override;

private:
    void FillUnitList();
    void PinCurrentUnit();
    void SetNewUnitDefaults();
    void LoadPages();
    void StorePages();
    void SelectUnit(bool storeFirst);

    DB_Record unit_;
    std::set<std::string> unitsInOpenTrips_;
    bool filling_ = false;
    std::array<DV_EqpInfoPageDlg*, 4> pages_{};
};
