// The property sheet "Advanced Importing Settings": the import dialog's current format edited in place, on the
// pages "Formats" (positions, stored in ImportFormats) and "Options" (switches and default values, kept in the
// format object). Switching formats here replaces the import dialog's format object.
#pragma once

#include <memory>
#include <string>

#include "foundation/ui/DB_PropDlg.h"

class ImportFormat;
class DV_ImportFmtPage;
class DV_ImportOptPage;

class DV_ImportSettingDlg : public DB_PropDlg {
public:
    static constexpr int kResource = 900;

    // path: the data file of the import dialog; position: the import dialog's remembered format position;
    // format: the import dialog's format member, which the sheet replaces when the user switches formats.
    DV_ImportSettingDlg(QWidget* parent, std::string path, int kind, int* position,
                        std::unique_ptr<ImportFormat>* format);
    ~DV_ImportSettingDlg() override;

    // Stores the current format and replaces it by the format `id` of the kind, with a new undo copy. False, the
    // current format kept with what was typed in it, when the database refused to store it (the user was told).
    bool SwitchFormat(const std::string& id, bool storeFirst);
    ImportFormat* Format() const;
    DV_ImportFmtPage* FormatsPage() const { return formats_; }
    DV_ImportOptPage* OptionsPage() const { return options_; }

    void CmOkSheet();
    void CmUndoSheet();
    void CmHelpSheet();

protected:
    void SetupWindow() override;
    void PageChanged(int index) override;
    // The close box closes as OK does: both pages taken, the format stored, and a format the database refuses
    // keeps the sheet open with what was typed. Storing the Formats page alone reloaded the Options page from the
    // format, dropping the options and defaults typed there, and closed even when the store failed.
    void EvClose() override { CmOkSheet(); }

private:
    int kind_;
    std::unique_ptr<ImportFormat>* format_;
    std::unique_ptr<ImportFormat> undo_;
    DV_ImportFmtPage* formats_;
    DV_ImportOptPage* options_;
    int shown_ = 0;
};
