// Support for the tests of the trip functions through the loaded library: a sandbox with the scripted fake
// adapter, a child process with an open server, and binding of any C function by its declared type.
#pragma once

#include "routeserver/tests/LibrarySandbox.h"
#include "routeserver/tests/fixtures/FakeAdapterScript.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace tkvs::test {

// A function of the loaded library, bound by name with the type its declaration gives.
#define TKVS_BIND(library, name) auto name = (library).Get<std::remove_pointer_t<decltype(&::name)>>(#name)

struct OpenServer {
    const LoadedLibrary& library;
    FakeScript& script;
    Api api;
    // The fake's view of a trip option: its first `width` bytes.
    std::int32_t Option(std::int32_t tripId, std::int32_t key, std::int32_t width = 4) const;
};

// Runs `body` in a child with the library loaded and a server open (extra settings appended to the file).
void WithServer(const std::function<void(OpenServer&)>& body, const std::string& settings = {});

} // namespace tkvs::test
