// A tax-form window as the main window's client area sees it: the client keeps such windows as the tax-form kind
// of its children and hands File > Save and Print to them. The tax forms themselves live above the shell.
#pragma once

#include <string>

class DV_TaxFormView {
public:
    virtual ~DV_TaxFormView() = default;
    // The file name proposed when the form is saved ("nyifta01.tfm").
    virtual std::string FormFileName() const = 0;
    // Saves the filled form as a ".tfm" archive; false (the old file kept, the failure shown) when it fails.
    virtual bool SaveForm(const std::string& path) = 0;
    // Prints the form, after the print dialog when asked; false when cancelled or failed.
    virtual bool PrintForm(bool showDialog) = 0;
};
