// Workbooks kept in password-protected archives: sheet templates (".sst"), tax-form templates (".tft") and saved
// forms (".tfm") each hold one workbook named after the archive with the extension "vts". Archives are read and
// written in memory; nothing is unpacked beside them.
#pragma once

#include <string>

namespace platform::ss {
class Book;
}

// The archive password: a setting (the application hands it over at start-up) whose default is the password of
// the shipped archives. It is never shown or written anywhere else.
const std::string& TemplatePassword();
void SetTemplatePassword(const std::string& password);
const char* DefaultTemplatePassword();

// The member name of an archive's workbook: "kystat01.tft" holds "kystat01.vts".
std::string WorkbookMemberName(const std::string& archivePath);

// The text of the archive's workbook; false with the reason when the archive is missing or damaged, the password
// wrong or the workbook missing.
bool ReadWorkbookArchiveText(const std::string& archivePath, std::string& text, std::string* error = nullptr);

// Reads the archive's workbook into the sheet; false with the reason (missing archive, wrong password, no
// workbook, unreadable workbook) and the sheet unchanged on failure.
bool LoadWorkbookArchive(platform::ss::Book& book, const std::string& archivePath, std::string* error = nullptr);

// Writes the sheet's workbook into a new archive at the path (replacing an old one only when complete); false
// with the reason when the path has no extension or cannot be written.
bool SaveWorkbookArchive(const platform::ss::Book& book, const std::string& archivePath,
                         std::string* error = nullptr);
