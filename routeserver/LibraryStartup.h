// Start-up and shut-down of the routing server library, run when the library is loaded into a process and when
// it is unloaded.
#pragma once

#include <string>

namespace tkvs {

// Finds the settings file: the current folder, the folder named by $TKVSERVE ($TKVWSRV for the variant), this
// library's folder, then /etc. True when found; the settings path is then set (else it holds the bare name).
bool LocateIniFile();

// Reads the settings, connects the engine monitor and opens the trace. False when the library's path cannot be
// had or no settings file exists; the library then opens no server (reason 102).
bool LibraryStartup();
// Asks a monitor that this library started to close, closes the trace.
void LibraryShutdown();

} // namespace tkvs
