// A tax form in a window of its own: the form's template (a password archive "<FormID>.tft" in the tax-forms
// folder) read into a sheet, filled for one jurisdiction from the quarter's computation, saved as a ".tfm"
// archive, printed or written to PDF, and read back from a saved ".tfm". The window keeps the year, quarter and
// jurisdiction it was filled for, never the computation itself, which "Generate base data" may replace.
#pragma once

#include "foundation/sheet/DV_BaseSS.h"
#include "shell/DV_TaxFormView.h"
#include "tax/TaxForm.h"

#include <map>
#include <memory>
#include <string>

class DV_TaxCalcs;

class DV_TaxFormWindow : public DV_BaseSS, public DV_TaxFormView {
    Q_OBJECT
public:
    // A form to be filled for the jurisdiction (and fuel type, for a form kept per fuel type).
    DV_TaxFormWindow(std::string jurisdiction, TaxForm form, std::string fuelType = "");
    // A window for a saved form (OpenSaved).
    DV_TaxFormWindow();
    ~DV_TaxFormWindow() override;

    // "<Form name>" or "<Form name> - <fuel type>" until the window is titled for its quarter (SetTitle); a saved
    // form's file name.
    const std::string& Title() const { return title_; }
    void SetTitle(std::string title);
    // A filled form's title: "<jurisdiction> <form> for <business>, <year>", and " (<fuel type>)" for a form kept
    // per fuel type. The jurisdiction's name is not said twice when the form's name begins with it (as the shipped
    // forms' names do); without a business name the title reads "<form> for <year>".
    static std::string QuarterTitle(const std::string& jurisdictionName, const std::string& formName,
                                    const std::string& businessName, int year, const std::string& fuelName);
    const std::string& Jurisdiction() const { return jurisdiction_; }
    int Year() const { return year_; }
    int Quarter() const { return quarter_; }

    // The template's archive in the folder; LoadTemplate reads it (false, with the sheet unchanged, when it is
    // missing or unreadable).
    std::string TemplatePath(const std::string& folder) const;
    bool OpenTemplate(const std::string& folder);

    // Fills the loaded template for the computed quarter: the identity, dates and totals of TaxFormFill, the
    // schedule of TaxSchedule and the values the form takes from the forms it refers to; then hides zeros, sets
    // the print area and protects the sheet. 1 when the form holds data, 0 when none, -2 on a database error.
    // Forms of Canadian jurisdictions show kilometres, litres and Canadian dollars.
    int FillForm(const std::shared_ptr<const DV_TaxCalcs>& calcs);

    // Reads a saved form; false with the reason (the window stays empty) when it cannot be read.
    bool OpenSaved(const std::string& path, std::string* error = nullptr);

    std::string FormFileName() const override;
    // Writes the archive, reads it back to check it, and only then puts it in place of the old file; shows
    // "Unable to save file" and keeps the old file when a step fails.
    [[nodiscard]] bool SaveForm(const std::string& path) override;
    // Prints (with the print dialog when asked); false when cancelled or not printed, the latter told in a box.
    bool PrintForm(bool showDialog) override;
    bool IsFormModified() const override { return formModified_; }

    std::string FormID() const override { return form_.FormID; }
    int GetTaxYear() const override { return year_; }
    int GetTaxQuarter() const override { return quarter_; }
    std::string GetFuelType() const override { return fuelType_; }
    std::string GetRefFormID(int index) const override;
    bool HasData() const override { return hasData_; }
    // Each "Reference<n>" cell holds "target,source[,fuel type]": the number in the source cell of the first open
    // form of RefForm1..3 (same year and quarter, and fuel type) goes into this form's target cell when it is not
    // 0. A definition without both names shows "Incorrect definition for reference <n>" and ends the run.
    bool ResolveReferences() override;
    // The sheet from A1 to its last used row and one column past its last used column (that column made 3
    // characters wide), in screen pixels.
    void ComputeExtent() override;
    // Prints into a PDF file; false when it cannot be written.
    bool PrintToPdf(const std::string& pdfPath);

protected:
    // A change of the sheet refreshes the open forms that refer to this one.
    void OnEndRecalc() override;
    // A value the user typed marks the form as changed until it is saved.
    void OnEndEdit(std::string& text, int* cancel) override;

private:
    // Hides the headings, turns deleting off and bounds the sheet by its print area's last cell.
    void ShapeLoadedSheet();

    std::string jurisdiction_;
    TaxForm form_;
    std::string fuelType_;
    std::string title_;
    int year_ = 0;
    int quarter_ = 0;
    bool hasData_ = false;
    bool resolving_ = false;
    bool formModified_ = false;
    // The value each target cell last took from a referenced form: a source that has since fallen to 0 sets it to
    // 0 again, unless another value has been put there meanwhile.
    std::map<std::string, double> referenced_;
};
