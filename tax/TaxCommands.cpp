#include "tax/TaxCommands.h"

#include "foundation/db/DB_Query.h"
#include "foundation/util/Messages.h"
#include "platform/os/MessageBox.h"
#include "shell/DV_Application.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_TextViewer.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"
#include "tax/DV_TaxCalcs.h"
#include "tax/DV_TaxFormWindow.h"
#include "tax/DV_TaxFormsDlg.h"

#include <filesystem>
#include <memory>

namespace {

// The first column of the row of `table` whose Abbreviation is `code`; empty when there is none or it cannot be read.
std::string NameOf(const char* table, const std::string& code) {
    if (code.empty()) return {};
    std::string where, name;
    DB_Query::MakeCondition(where, "Abbreviation", code);
    DB_Query query(table, "Name", where.c_str());
    if (query.RunSelect() && query.FetchNext()) query.GetString(0, name);
    return name;
}

// Opens a form filled for the computed quarter in a window of the client: 1 data, 0 no data, -1 no template, -2
// database error. The window is in the client while it is filled, so that the forms it refers to are found;
// one without data is closed with the others once the dialog is done (CloseEmptyTaxForms). The dialog opens no
// form that is open already for the quarter (of any fuel type), so what the user typed into it stays; here a
// window of the same fuel type (or of none) is kept likewise, while each fuel type of a form kept per fuel type
// gets its own window.
int OpenTaxForm(DV_Application& app, MainWinMDIClient& client, const std::shared_ptr<DV_TaxCalcs>& calcs,
                const std::string& jurisdiction, const TaxForm& form, const std::string& fuelType) {
    if (calcs && client.FindTaxFormWindow(form.FormID, calcs->Year, calcs->Period.Quarter, fuelType))
        return 1;
    auto* window = new DV_TaxFormWindow(jurisdiction, form, fuelType);
    if (calcs) {
        const std::string fuelName = fuelType.empty() ? std::string() : NameOf("FuelTypes", fuelType);
        window->SetTitle(DV_TaxFormWindow::QuarterTitle(NameOf("Jurisdictions", jurisdiction), form.FormName,
                                                        calcs->Business.Name, calcs->Year,
                                                        fuelName.empty() ? fuelType : fuelName));
    }
    const std::string title = window->Title();
    MainWinMDIChild* child = client.OpenTaxFormWindow(window, title);
    if (!window->OpenTemplate(app.GetTaxFormsPath())) return -1;
    const int result = window->FillForm(calcs);
    // A form whose fill failed holds part of its figures: it is not left on show as if it were a return.
    if (result == -2 && child) child->CloseAgreed();
    return result;
}

// File > Open of a saved form; a form that cannot be read is reported and leaves no window.
void OpenSavedTaxForm(MainWinMDIClient& client, const std::string& path) {
    auto window = std::make_unique<DV_TaxFormWindow>();
    std::string error;
    if (!window->OpenSaved(path, &error)) {
        ShowError("Unable to open file %s\n%s", path, error);
        return;
    }
    const std::string title = window->Title();
    client.OpenTaxFormWindow(window.release(), title);
}

// Before tax forms print, when [Tax Forms] Signature Warning is on: "signature.txt" of the tax-forms folder in the
// text viewer, waited for; without that text, a reminder box.
void RemindToSign(DV_Application& app, QWidget& owner) {
    if (!app.Settings().signatureWarning) return;
    const std::filesystem::path file = std::filesystem::path(app.GetTaxFormsPath()) / "signature.txt";
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) {
        DV_TextViewer(app.Settings().editorCommand, DV_TextViewer::ReadOnlyWindow(&owner)).ShowAndWait(file.string());
        return;
    }
    platform::ShowMessageBox({"Print Tax Forms", "Remember to sign and date each printed tax form.",
                              platform::BoxButtons::Ok, platform::BoxIcon::Information});
}

}  // namespace

DV_CommandModule TaxCommandModule() {
    return [](DV_Application& app, DV_MainWindow& window, MainWinMDIClient& client) -> std::shared_ptr<void> {
        window.Commands().Add(cm::kTaxForms, [&app, &window, &client] {
            DV_TaxFormsDlg dialog(&window, app,
                                  [&app, &client](const std::shared_ptr<DV_TaxCalcs>& calcs,
                                                  const std::string& jurisdiction, const TaxForm& form,
                                                  const std::string& fuelType) {
                                      return OpenTaxForm(app, client, calcs, jurisdiction, form, fuelType);
                                  });
            dialog.Execute();
            client.CloseEmptyTaxForms();
            client.FitChildren();
        }, [&app](platform::CommandState& s) { s.enabled = app.CommandsEnabled(); }); // off while a cell is edited
        client.SetTaxFormFileOpener([&client](const std::string& path) { OpenSavedTaxForm(client, path); });
        client.SetSignatureReminder([&app, &window] { RemindToSign(app, window); });
        return nullptr;
    };
}
