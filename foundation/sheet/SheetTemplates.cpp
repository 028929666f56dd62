#include "foundation/sheet/SheetTemplates.h"

#include "foundation/util/PathName.h"
#include "platform/spreadsheet/Book.h"
#include "platform/zip/ZipArchive.h"

#include <mutex>

#ifndef DERVANE_TEMPLATE_PASSWORD
#error "DERVANE_TEMPLATE_PASSWORD must be defined by the build"
#endif

namespace {

std::mutex passwordMutex;
std::string& Password() {
    static std::string password = DERVANE_TEMPLATE_PASSWORD;
    return password;
}

} // namespace

const char* DefaultTemplatePassword() { return DERVANE_TEMPLATE_PASSWORD; }

const std::string& TemplatePassword() {
    std::lock_guard lock(passwordMutex);
    return Password();
}

void SetTemplatePassword(const std::string& password) {
    std::lock_guard lock(passwordMutex);
    Password() = password;
}

std::string WorkbookMemberName(const std::string& archivePath) {
    PathName path;
    path.SetPath(archivePath);
    return path.Name() + ".vts";
}

bool ReadWorkbookArchiveText(const std::string& archivePath, std::string& text, std::string* error) {
    auto read = platform::zip::ReadMember(archivePath, WorkbookMemberName(archivePath), TemplatePassword(), text);
    if (!read && error)
        *error = read.error;
    return static_cast<bool>(read);
}

bool LoadWorkbookArchive(platform::ss::Book& book, const std::string& archivePath, std::string* error) {
    std::string data;
    if (!ReadWorkbookArchiveText(archivePath, data, error))
        return false;
    std::string why;
    if (book.ReadText(data, &why) != platform::ss::kSSOk) {
        if (error)
            *error = "The workbook in " + archivePath + " cannot be read: " + why;
        return false;
    }
    return true;
}

bool SaveWorkbookArchive(const platform::ss::Book& book, const std::string& archivePath, std::string* error) {
    PathName path;
    path.SetPath(archivePath);
    if (path.Extension().empty() || path.Name().empty()) {
        if (error)
            *error = "The file name " + archivePath + " has no extension";
        return false;
    }
    auto written =
        platform::zip::WriteMember(archivePath, WorkbookMemberName(archivePath), book.WriteText(), TemplatePassword());
    if (!written && error)
        *error = written.error;
    return static_cast<bool>(written);
}
