// The library's entry points for the loader: start-up when it is loaded into a process, shut-down when it is
// unloaded. Only the shared library carries this file, so test programs that link the core run no start-up.
#include "routeserver/LibraryStartup.h"

__attribute__((constructor)) static void TKVSLibraryAttach() { tkvs::LibraryStartup(); }
__attribute__((destructor)) static void TKVSLibraryDetach() { tkvs::LibraryShutdown(); }
