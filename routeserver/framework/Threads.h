// The framework's thread classes over std::thread: a thread object that runs its Run once, a worker thread with a
// name, and a holder that waits for a set of threads.
#pragma once

#include "routeserver/framework/QuorvExport.h"
#include "routeserver/framework/TVector.h"

#include <atomic>
#include <string>
#include <thread>

class QUORV_EXPORT MThread {
public:
    MThread() = default;
    MThread(const MThread&) = delete;
    MThread& operator=(const MThread&) = delete;
    // Waits for a thread that still runs.
    virtual ~MThread();

    virtual bool IsRunning() const { return running_.load(); }
    // Starts the thread once; false when it runs already or cannot be started.
    bool Start();
    // Waits until Run has returned; answers its result.
    int Join();
    // Asks Run to stop; Run looks at StopRequested.
    void RequestStop() { stop_.store(true); }
    bool StopRequested() const { return stop_.load(); }

protected:
    // The thread's work; its result is the exit code.
    virtual int Run() = 0;
    // An exception left Run: the exit code becomes -1.
    virtual void HandleThreadExcept() { exitCode_ = -1; }

private:
    void Body();
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
    int exitCode_ = 0;
};

// A thread whose Run is given as a function.
class QUORV_EXPORT RWinThread : public MThread {
public:
    using Entry = int (*)(void* argument);
    RWinThread(Entry entry, void* argument) : entry_(entry), argument_(argument) {}
    ~RWinThread() override;

protected:
    int Run() override { return entry_ ? entry_(argument_) : 0; }

private:
    Entry entry_;
    void* argument_;
};

// A worker thread with a name from its description record; ThreadInit and ThreadCleanup run around DoWork.
class QUORV_EXPORT CWorkerThread : public MThread {
public:
    explicit CWorkerThread(std::string name) : name_(std::move(name)) {}
    ~CWorkerThread() override;
    const std::string& GetThreadName() const { return name_; }

protected:
    virtual bool ThreadInit() { return true; }
    virtual void ThreadCleanup() {}
    virtual int DoWork() = 0;
    // Gives the processor to other threads.
    virtual void Relinquish() { std::this_thread::yield(); }
    int Run() override;

private:
    std::string name_;
};

// Keeps a set of threads and waits for all of them.
class QUORV_EXPORT ThreadHolder {
public:
    void Add(MThread* thread) { threads_.Add(thread); }
    std::uint32_t Count() const { return threads_.Count(); }
    void JoinAll();

private:
    TVector<MThread*> threads_;
};
