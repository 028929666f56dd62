// The trailer dialog: the company's trailers in a list beside two pages over the current trailer's row of
// Trailers. New trailers are typed in an input box; a trailer that trips name is never deleted.
#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

#include "foundation/db/DB_Record.h"
#include "foundation/ui/DB_PropDlg.h"
#include "foundation/ui/DB_PropPage.h"

class QListWidget;
class DB_ComboBox;
class DB_Edit;
class DB_RadioButton;
class DV_TrailInfoDlg;

class DV_TrailInfoPageDlg : public DB_PropPage {
public:
    DV_TrailInfoPageDlg(DV_TrailInfoDlg* dialog, int resourceId);
    void TransferData(platform::Transfer direction) override;
    virtual void LoadControls();
    virtual void ClearControls() {}
    virtual void StoreControls();
    virtual void FillLookups() {}
    bool IsModified() override;

protected:
    void SetupWindow() override;

    DV_TrailInfoDlg* dialog_;
    DB_Record& trailer_;
    std::vector<DB_Edit*> edits_;
    std::vector<DB_ComboBox*> combos_;
    std::vector<DB_RadioButton*> radios_;
};

class DV_TrailInfoPage1Dlg : public DV_TrailInfoPageDlg {
public:
    explicit DV_TrailInfoPage1Dlg(DV_TrailInfoDlg* dialog);
    void ClearControls() override;
    void EvOwnerKillFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class DV_TrailInfoPage2Dlg : public DV_TrailInfoPageDlg {
public:
    explicit DV_TrailInfoPage2Dlg(DV_TrailInfoDlg* dialog);
    void FillLookups() override;
    // The first trailer type of the list, or "" when it is empty.
    std::string FirstType() const;
};

class DV_TrailInfoDlg : public DB_PropDlg {
public:
    static constexpr int kResourceId = 4;
    static constexpr int kTrailerList = 106, kNewTrailer = 101, kDeleteTrailer = 102;

    // trailersInOpenTrips: the trailers the open trip sheets hold, saved or not; none is deleted, as none that
    // stored trips name is.
    explicit DV_TrailInfoDlg(QWidget* parent, std::set<std::string> trailersInOpenTrips = {});

    bool IsModified() override;
    void TransferData(platform::Transfer direction) override;
    void CmUndo() override;
    void CmNewTrailer();
    void CmDeleteTrailer();
    void EvTrailerSelChange();
    void UpdateTrailerLine(const std::string& owner, const std::string& modelYear);

    DB_Record& Trailer() { return trailer_; }
    QListWidget* TrailerList() const;
    DV_TrailInfoPageDlg* Page(int index) const { return pages_[index]; }
    static int& NewTrailerCounter();
    // The list line of a trailer: number, owner (first five characters when longer), model year unless 0.
    static std::string TrailerLine(const std::string& number, const std::string& owner, long modelYear);

protected:
    void SetupWindow() override;
    QRect GetTabStripRect(QRect area) const override;

private:
    void FillTrailerList();
    void PinCurrentTrailer();
    void LoadPages();
    void StorePages();
    void SelectTrailer(bool storeFirst);

    DB_Record trailer_;
    std::set<std::string> trailersInOpenTrips_;
    bool filling_ = false;
    std::array<DV_TrailInfoPageDlg*, 2> pages_{};
};
