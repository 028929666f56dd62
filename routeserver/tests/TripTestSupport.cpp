// The child process with an open server for the trip function tests.
#include "routeserver/tests/TripTestSupport.h"

#include <dlfcn.h>

namespace tkvs::test {

namespace {
void* AdapterHandle(const std::string& dllPath) {
    return dlopen((dllPath + "/libquorv_TKVSkInt.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
}
std::string dllPathOfChild;
} // namespace

std::int32_t OpenServer::Option(std::int32_t tripId, std::int32_t key, std::int32_t width) const {
    void* adapter = AdapterHandle(dllPathOfChild);
    auto read =
        reinterpret_cast<std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t)>(dlsym(adapter, "FakeTripOption"));
    std::int32_t value = read ? read(tripId, key, width) : -2;
    dlclose(adapter);
    return value;
}

void WithServer(const std::function<void(OpenServer&)>& body, const std::string& settings) {
    LibrarySandbox sandbox;
    std::string library = sandbox.InstallLibrary();
    sandbox.InstallRouting(Adapter::Full);
    sandbox.Write("tkvserve.ini", "[Default]\nDLLPath=" + sandbox.DllPath() + "\n" + settings);
    EXPECT_TRUE(sandbox.RunInChild([&] {
        dllPathOfChild = sandbox.DllPath();
        LoadedLibrary loaded(library);
        Api api(loaded);
        ASSERT_EQ(api.OpenServer(0, 0), 10000);
        void* adapter = AdapterHandle(sandbox.DllPath());
        ASSERT_NE(adapter, nullptr);
        auto* script = reinterpret_cast<FakeScript* (*)()>(dlsym(adapter, "FakeAdapterScript"))();
        dlclose(adapter);
        OpenServer server{loaded, *script, api};
        body(server);
    }));
}

} // namespace tkvs::test
