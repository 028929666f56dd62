// A copy of a database or archive file in the "BACKUP" folder before an operation changes it, with the user's
// word when the copy cannot be made.
#pragma once

#include <string>

namespace dbmaint {

// 0 when the copy was made (or the operation may go on without it), 250 when the disk has no room for it, 248
// when the user stops after a failed copy. A server keeps its own backups: 0 at once.
int BackUpFirst(const std::string& path);

// Asks whether the operation goes on although the copy of `path` could not be made (text 240): true for Yes.
bool GoOnWithoutBackup(const std::string& path);

} // namespace dbmaint
