#include "import/DV_ImportSettingDlg.h"

#include "foundation/db/DB_General.h"
#include "import/DV_ImportFmtPage.h"
#include "import/DV_ImportOptPage.h"
#include "import/ImportFormat.h"

DV_ImportSettingDlg::DV_ImportSettingDlg(QWidget* parent, std::string path, int kind, int* position,
                                         std::unique_ptr<ImportFormat>* format)
    : DB_PropDlg(parent, kResource, kResource, 0), kind_(kind), format_(format) {
    setWindowTitle("Advanced Importing Settings");
    undo_ = std::make_unique<ImportFormat>(**format_);
    formats_ = new DV_ImportFmtPage(this, std::move(path), kind, position, format_->get());
    options_ = new DV_ImportOptPage(this, kind, format_->get());
    AddPage("Formats", formats_);
    AddPage("Options", options_);
    Commands().Add(DB_DialogCore::kClose, [this] { CmOkSheet(); });
    Commands().Add(DB_DialogCore::kUndo, [this] { CmUndoSheet(); });
    Commands().Add(DB_DialogCore::kHelp, [this] { CmHelpSheet(); });
}

DV_ImportSettingDlg::~DV_ImportSettingDlg() = default;

ImportFormat* DV_ImportSettingDlg::Format() const { return format_->get(); }

void DV_ImportSettingDlg::SetupWindow() {
    DB_PropDlg::SetupWindow();
    formats_->Create();
    options_->Create();
    options_->FillLists();
    options_->ShowFormat(Format());
}

void DV_ImportSettingDlg::PageChanged(int index) {
    // The page left gives up what it shows.
    if (shown_ == 0 && index != 0) formats_->Store();
    if (shown_ == 1 && index != 1) options_->Store();
    shown_ = index;
}

bool DV_ImportSettingDlg::SwitchFormat(const std::string& id, bool storeFirst) {
    // The format shown is stored before another takes its place: one the database refuses stays, with what was
    // typed in it (the store told the user).
    if (storeFirst && !formats_->Store()) return false;
    if (*format_ && !(*format_)->Store()) return false;
    const bool comma = *format_ ? (*format_)->CommaSeparated : false;
    *format_ = std::make_unique<ImportFormat>(id, kind_);
    (*format_)->CommaSeparated = comma;
    undo_ = std::make_unique<ImportFormat>(**format_);
    formats_->ShowFormat(format_->get());
    options_->ShowFormat(format_->get());
    return true;
}

void DV_ImportSettingDlg::CmOkSheet() {
    formats_->TakeControls();
    options_->Store();
    formats_->SelectField(formats_->CurrentField());
    if (!Format()->Store()) {
        return; // told; the sheet stays open with what was typed
    }
    CloseWindow(platform::IDOK);
}

void DV_ImportSettingDlg::CmUndoSheet() {
    if (shown_ == 0) {
        formats_->UndoField();
        return;
    }
    // Positions the Formats page stored meanwhile are taken back too, and written back at the next store: the
    // import runs by what the sheet shows, and the database must not keep what the clerk undid. The Formats page
    // shows them, so that its boxes do not put the undone values back into the field at the next store.
    Format()->TakeBack(*undo_);
    options_->ShowFormat(Format());
    const int field = formats_->CurrentField();
    formats_->ShowFormat(Format());
    formats_->SelectField(field);
}

void DV_ImportSettingDlg::CmHelpSheet() {
    if (shown_ == 0) formats_->Store();
    CmHelp();
}
