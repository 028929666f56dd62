// The page "Formats" of the advanced importing settings: chooses, creates and deletes the formats of the kind,
// shows the first lines of the data file (with column rulers, or cut into comma-separated columns), and sets each
// field's position and its date, time or decimal format. Positions are written to ImportFormats when the page is
// stored.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/ui/DB_PropPage.h"

class ImportFormat;
class DV_ImportSettingDlg;

class DV_ImportFmtPage : public DB_PropPage {
public:
    static constexpr int kResource = 1050;
    enum : int {
        kNew = 901, kDelete = 902, kFormats = 903, kDateFormats = 904, kTimeFormats = 905, kPreviewTitle = 910,
        kPreview = 911, kFields = 914, kStartLabel = 915, kStart = 916, kLengthLabel = 917, kLength = 918,
        kDecimalsLabel = 922, kDecimals = 923
    };

    DV_ImportFmtPage(DV_ImportSettingDlg* sheet, std::string path, int kind, int* position, ImportFormat* format);

    // Shows the format: the mode, the field list, the first field.
    void ShowFormat(ImportFormat* format);
    // Writes the pending values into the field, re-reads the boxes, saves the format's rows and commits; false
    // (told to the user) when the database refused them.
    bool Store();
    // The first two steps of storing, without saving (the sheet's OK).
    void TakeControls();
    // Puts the selected field's stored values back into its boxes.
    void UndoField();
    bool KillActive() override;

    // The preview's text as shown, and one list line of a field.
    std::string PreviewText() const;
    std::string FieldLine(int position) const;
    int CurrentField() const { return field_; }
    void SelectField(int position);

    // The preview of lines: fixed columns with the two rulers, or comma-separated columns with their numbers.
    static std::string FixedPreview(const std::vector<std::string>& lines);
    static std::string CommaPreview(const std::vector<std::string>& lines);

    void CmNew();
    void CmDelete();
    void FormatSelected();

protected:
    void SetupWindow() override;

private:
    void FillPreview();
    void FillCombos();
    void ShowField();
    void RebuildLine(int position);
    void StartLeft();
    bool LengthLeft();
    std::string Text(int id) const;
    void SetText(int id, const std::string& text);

    DV_ImportSettingDlg* sheet_;
    std::string path_;
    int kind_;
    int* position_;
    ImportFormat* format_;
    bool commaMode_ = false;
    int field_ = -1;
    short pendingStart_ = 0, pendingLength_ = 0, pendingColumn_ = 0;
    bool filling_ = false;
};
