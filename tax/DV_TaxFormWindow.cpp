#include "tax/DV_TaxFormWindow.h"

#include "foundation/sheet/SheetTemplates.h"
#include "foundation/util/Messages.h"
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/SheetPrinter.h"
#include "tax/BookFormSheet.h"
#include "tax/DV_TaxCalcs.h"
#include "tax/IftaSchedule.h"
#include "tax/TaxFormFill.h"

#include <QDir>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

DV_TaxFormWindow::DV_TaxFormWindow(std::string jurisdiction, TaxForm form, std::string fuelType)
    : DV_BaseSS(nullptr, form.FormName),
      jurisdiction_(std::move(jurisdiction)),
      form_(std::move(form)),
      fuelType_(std::move(fuelType)),
      title_(form_.FormName + (fuelType_.empty() ? std::string() : " - " + fuelType_)) {
    setWindowTitle(QString::fromStdString(title_));
}

DV_TaxFormWindow::DV_TaxFormWindow() : DV_BaseSS(nullptr, "") {}

DV_TaxFormWindow::~DV_TaxFormWindow() = default;

std::string DV_TaxFormWindow::TemplatePath(const std::string& folder) const {
    return (fs::path(folder) / (form_.FormID + ".tft")).string();
}

bool DV_TaxFormWindow::OpenTemplate(const std::string& folder) {
    return !form_.FormID.empty() && LoadTemplate(TemplatePath(folder));
}

int DV_TaxFormWindow::FillForm(const std::shared_ptr<const DV_TaxCalcs>& calcs) {
    if (!calcs || !GetBook()) return 0;
    year_ = calcs->Year;
    quarter_ = calcs->Period.Quarter;
    BookFormSheet sheet(*GetBook());
    TaxFormFill fill(*calcs, form_, fuelType_, false);
    if (!fill.Fill(sheet, jurisdiction_)) return -2;
    bool hasData = fill.HasData();
    if (sheet.HasName("SchJuris1")) {
        std::vector<IftaFuelSummary> fuels;
        std::vector<IftaLineInput> lines;
        CollectIftaInputs(*calcs, fuels, lines);
        if (!fuelType_.empty()) {
            std::erase_if(fuels, [&](const IftaFuelSummary& f) { return f.fuelType != fuelType_; });
            std::erase_if(lines, [&](const IftaLineInput& l) { return l.fuelType != fuelType_; });
        }
        const IftaScheduleResult written = WriteIftaSchedule(sheet, fuels, lines);
        if (written.linesLeftOut > 0 || written.fuelsLeftOut > 0) {
            ShowError("The schedule of %s holds %d lines and %d fuel types: %d lines and %d fuel types are not on it.",
                      title_, written.linesWritten, static_cast<int>(fuels.size()) - written.fuelsLeftOut,
                      written.linesLeftOut, written.fuelsLeftOut);
        }
        hasData = hasData || written.linesWritten > 0;
    }
    return hasData ? 1 : 0;
}

bool DV_TaxFormWindow::OpenSaved(const std::string& path, std::string* error) {
    std::string text;
    if (!ReadWorkbookArchiveText(path, text, error)) return false;
    if (!Sheet().Valid() && Sheet().Ensure() != platform::ss::kSSOk) {
        if (error) *error = "The sheet cannot be made";
        return false;
    }
    std::string why;
    if (GetBook()->ReadText(text, &why) != platform::ss::kSSOk) {
        if (error) *error = why.empty() ? "The file holds no readable form" : why;
        return false;
    }
    title_ = fs::path(path).filename().string();
    setWindowTitle(QString::fromStdString(title_));
    return true;
}

std::string DV_TaxFormWindow::FormFileName() const {
    if (form_.FormID.empty()) return title_;
    return form_.FormID + (fuelType_.empty() ? "" : "-" + fuelType_) + "-" + std::to_string(year_) + "-Q" +
           std::to_string(quarter_) + ".tfm";
}

bool DV_TaxFormWindow::SaveForm(const std::string& path) {
    // The archive's workbook is named after the file, so it is written under the target's own name in a private
    // folder, checked there, and only then copied beside the target and renamed over it.
    const auto fail = [&path](const std::string& why) {
        ShowError("Unable to save file %s\n%s", path, why);
        return false;
    };
    if (!GetBook()) return fail("The form is empty.");
    QTemporaryDir folder;
    if (!folder.isValid()) return fail("No temporary folder can be made.");
    const fs::path target(path);
    const fs::path packed = fs::path(folder.path().toStdString()) / target.filename();
    std::string error;
    if (!SaveWorkbookArchive(*GetBook(), packed.string(), &error)) return fail(error);
    std::string text;
    if (!ReadWorkbookArchiveText(packed.string(), text, &error)) return fail(error);
    if (text != GetBook()->WriteText()) return fail("The packed form does not read back as written.");
    std::error_code ec;
    const fs::path part = target.string() + ".part";
    fs::copy_file(packed, part, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(part, target, ec);
    if (ec) {
        fs::remove(part, ec);
        return fail("The file cannot be written.");
    }
    return true;
}

bool DV_TaxFormWindow::PrintForm(bool showDialog) {
    if (!GetBook()) return false;
    platform::ss::PrintJob job;
    job.showDialog = showDialog;
    job.fileName = title_;
    return platform::ss::PrintBook(*GetBook(), job) == 0;
}

bool DV_TaxFormWindow::PrintToPdf(const std::string& pdfPath) {
    if (!GetBook()) return false;
    platform::ss::PrintJob job;
    job.pdfPath = pdfPath;
    job.fileName = title_;
    return platform::ss::PrintBook(*GetBook(), job) == 0;
}
