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
    [[nodiscard]] virtual bool SaveForm(const std::string& path) = 0;
    // Prints the form, after the print dialog when asked; false when cancelled or failed.
    virtual bool PrintForm(bool showDialog) = 0;
    // Whether the user typed into the form since it was filled, opened or last saved (its window asks about
    // saving before it closes).
    virtual bool IsFormModified() const { return false; }

    // What the client reads to find forms and refresh the forms that refer to one: the form id, the year and
    // quarter it was filled for (0 for a saved form), its fuel type ("" when not kept per fuel type), the ids of the
    // forms it refers to (index 0 to 2; "" for none or another index) and whether it holds data of the quarter.
    virtual std::string FormID() const { return {}; }
    virtual int GetTaxYear() const { return 0; }
    virtual int GetTaxQuarter() const { return 0; }
    virtual std::string GetFuelType() const { return {}; }
    virtual std::string GetRefFormID(int index) const { return {}; }
    virtual bool HasData() const { return true; }
    // Takes this form's reference targets from the open forms it refers to; true when a value was written.
    virtual bool ResolveReferences() { return false; }

    // The width and height in screen pixels the form's window wants (each at most 30000), set by ComputeExtent from
    // the used range of the form's sheet; the client sizes the window from them.
    struct Extent {
        int width = 0;
        int height = 0;
    };
    Extent PreferredExtent;
    virtual void ComputeExtent() {}
};
