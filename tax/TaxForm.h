// One row of TaxForms (a jurisdiction's return form) with the tax-forms dialog's two working fields; copied by
// value from the dialog through the main window into each tax-form window.
#pragma once

#include <string>

struct TaxForm {
    std::string FormID;    // also the file name of the form's template; IFTA forms contain "ifta", state forms "stat"
    std::string FormName;  // shown in the window title
    bool FuelSeparated = false;
    std::string RefForm1;  // forms whose cells this form refers to; empty when none
    std::string RefForm2;
    std::string RefForm3;
    bool Visited = false;  // taken up by the tax-forms dialog in the current run
    int OpenResult = 0;    // 1 data, 0 no data, -1 no template, -2 database error
    bool StateUnitsOnly = false;
    bool AllStates = false;
    bool StatesInAlpha = false;

    // Empties the id, the name and the references and clears FuelSeparated; the other fields stay.
    void Clear();
    // Copies every field of another form.
    void Assign(const TaxForm& other) { *this = other; }
};
