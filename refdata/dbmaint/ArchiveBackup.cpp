#include "refdata/dbmaint/ArchiveBackup.h"

#include "foundation/db/DB_FileCopy.h"
#include "foundation/db/DB_General.h"
#include "foundation/util/TextFormat.h"
#include "platform/os/MessageBox.h"
#include "resources/StringTable.h"

namespace dbmaint {

int BackUpFirst(const std::string& path) {
    if (gDatabase.IsServerMode())
        return 0;
    const int result = BackupDatabase(path, false);
    if (result == kBackupDone)
        return 0;
    if (result == kBackupNoSpace)
        return 250;
    return GoOnWithoutBackup(path) ? 0 : 248;
}

bool GoOnWithoutBackup(const std::string& path) {
    const auto question = resources::LoadStringText(240);
    return platform::ShowMessageBox({"", FormatText(question ? std::string(*question) : std::string{}, path),
                                     platform::BoxButtons::YesNo,
                                     platform::BoxIcon::Question}) == platform::BoxAnswer::Yes;
}

} // namespace dbmaint
