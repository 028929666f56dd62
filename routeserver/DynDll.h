// Libraries loaded by file name and bound by name: the adapter's route engine, data server and plain functions.
#pragma once

#include "routeserver/AdapterInterfaces.h"

#include <string>
#include <vector>

namespace tkvs {

// The adapter library's file name; it is loaded from the DLLPath folder.
constexpr const char* kAdapterFileName = "libquorv_TKVSkInt.so";

class DynDll {
public:
    DynDll() = default;
    DynDll(const DynDll&) = delete;
    DynDll& operator=(const DynDll&) = delete;
    virtual ~DynDll();

    // Loads the file (already loaded: succeeds at once) and binds it; a failed binding unloads it again.
    virtual bool Load(const std::string& fileName);
    virtual void Unload();
    virtual const std::string& FileName() const { return fileName_; }
    virtual bool IsLoaded() const { return module_ != nullptr; }

protected:
    // Looks up the entry points; stops at the first one missing.
    virtual bool Bind() = 0;
    void* Symbol(const char* name) const;

private:
    void* module_ = nullptr;
    std::string fileName_;
};

class RtEngineDll final : public DynDll {
public:
    // The route engine, or null when the library is not loaded or has no engine.
    IRouteEngine* GetRouteEngine() const { return IsLoaded() ? get_() : nullptr; }
    void InitRouteEngine() const { init_(); }
    void CloseRouteEngine() const { close_(); }

protected:
    bool Bind() override;

private:
    InitRouteEngineFn init_ = nullptr;
    GetRouteEngineFn get_ = nullptr;
    CloseRouteEngineFn close_ = nullptr;
};

class DataServerDll final : public DynDll {
public:
    IDataServer* GetDataServer() const { return IsLoaded() ? get_() : nullptr; }
    void InitDataServer(const char* text) const { init_(text); }
    void CloseDataServer() const { close_(); }

protected:
    bool Bind() override;

private:
    InitDataServerFn init_ = nullptr;
    GetDataServerFn get_ = nullptr;
    CloseDataServerFn close_ = nullptr;
};

// The adapter's plain functions (avoid/favor links, custom places, distances to a route, trip cache...).
class XtraDll final : public DynDll {
public:
    static const std::vector<const char*>& Names();
    // The bound address of the entry point at `index` of Names().
    void* Entry(std::size_t index) const { return index < entries_.size() ? entries_[index] : nullptr; }
    // The bound address of the entry point of that name, null when it is not bound.
    void* Entry(const char* name) const;

protected:
    bool Bind() override;

private:
    std::vector<void*> entries_;
};

// The three binding objects of the library.
RtEngineDll& RouteEngineLibrary();
DataServerDll& DataServerLibrary();
XtraDll& XtraLibrary();

} // namespace tkvs
