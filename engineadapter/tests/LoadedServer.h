// The routing server library loaded once per test process over the real adapter and routing libraries, with a
// settings file naming them, and entry points bound by name as any C host binds them.
#pragma once

#include "routeserver/TKVSApi.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The server library loaded once per process with its settings file naming the real routing libraries.
class Server {
public:
    static Server& Get() {
        static Server server;
        return server;
    }
    void* Symbol(const char* name) const {
        void* entry = dlsym(module_, name);
        EXPECT_NE(entry, nullptr) << name;
        return entry;
    }
    std::int16_t id = 0;
    fs::path root;

private:
    Server() {
        root = fs::temp_directory_path() / ("tkvs-api-" + std::to_string(::getpid()));
        fs::create_directories(root / "data");
        setenv("QUORV_DATA_DIR", (root / "data").c_str(), 1);
        std::ofstream(root / "tkvserve.ini")
            << "[Default]\nDLLPath=" << QUORV_DIR << "\nRegion=NA\n[Defaults]\nCalcType=practical\nUnits=miles\n";
        setenv("TKVSERVE", root.c_str(), 1);
        module_ = dlopen(TKVS_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
        if (!module_)
            std::fprintf(stderr, "%s\n", dlerror());
        auto open = reinterpret_cast<decltype(&TKVSOpenServer)>(dlsym(module_, "TKVSOpenServer"));
        id = open ? open(0, 0) : 0;
    }
    void* module_ = nullptr;
};

#define BIND(name) auto name = reinterpret_cast<decltype(&::name)>(Server::Get().Symbol(#name))

} // namespace
