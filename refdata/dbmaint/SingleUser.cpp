#include "refdata/dbmaint/SingleUser.h"

#include "foundation/db/DB_General.h"
#include "refdata/dbmaint/DbRebuilder.h"

namespace dbmaint {

SingleUser::SingleUser(bool countServerUsers) {
    if (gDatabase.IsServerMode()) {
        refused_ = countServerUsers && DbRebuilder::OthersConnected();
        return;
    }
    std::string file;
    gDatabase.GetDatabaseFile(file);
    platform::sql::Result result;
    hold_ = platform::sql::FileHold::Alone(file, result);
    refused_ = result.IsError();
}

} // namespace dbmaint
