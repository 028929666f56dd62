// The database held for one maintenance operation that must have it alone: refused with 866 while another user is
// connected. On a server the other connections are counted when the operation starts (rebuild, archive, restore); a
// local database file is held alone (`platform::sql::FileHold::Alone`) until the operation ends, through every close
// and reopening of the program's connection, so that no other program opens it meanwhile: a program that had the
// file open while a rebuild renamed its fresh copy over it would go on with a file no path names any more, and one
// opening the archives page while a quarter moves would take the operation's pending mark for one cut short and
// finish it beside it. So on a local file the delete of an archived quarter and the conversion of the old archive
// hold it alone as well (on a server each is one transaction, and they count no connections).
#pragma once

#include "platform/sql/FileHold.h"

namespace dbmaint {

class SingleUser {
public:
    // countServerUsers: whether the other connections to a server are counted (a local file is held alone either way).
    explicit SingleUser(bool countServerUsers = true);
    // Another user is connected, or on a server the count could not be read: the operation does nothing (866).
    bool Refused() const { return refused_; }

private:
    platform::sql::FileHold hold_;
    bool refused_ = false;
};

} // namespace dbmaint
