// Trip picking dialogs of the trip sheet: DV_PickTrip (dialog 2300 "List of trips"), every trip number of the
// database to choose one from, and TLOptDlg (dialog 2305 "Trip Details List Options"), the filter of the trip
// details list: start dates from and to, unit and driver.
#pragma once

#include "platform/window/Dialog.h"

#include <array>
#include <string>

class DV_PickTrip : public platform::Dialog {
public:
    static constexpr int kResourceId = 2300, kCount = 2301, kList = 2302;

    // tripNumber receives the chosen trip on OK ("" when none is selected).
    DV_PickTrip(QWidget* parent, std::string& tripNumber);
    void FillList();
    void CmOk() override;

protected:
    void SetupWindow() override;

private:
    std::string& tripNumber_;
};

// Whether a text is a date of the list's picture: two digits, one of / - : ., two digits, one of them again, and
// two or four digits ("01/05/2004", "01-05-04").
bool IsListDate(const std::string& text);

class TLOptDlg : public platform::Dialog {
public:
    static constexpr int kResourceId = 2305, kFirstDate = 101, kLastDate = 102, kUnit = 103, kDriver = 104;
    // The filter: first start date, last start date, unit ID, driver.
    using Filter = std::array<std::string, 4>;

    TLOptDlg(QWidget* parent, Filter& filter);
    // Refuses OK with a message for a date that is not of the picture or a unit no listed unit begins with.
    bool CanClose();
    void SetupFields();
    void ReadFields();
    void CmOk() override;

protected:
    void SetupWindow() override;

private:
    Filter& filter_;
};
