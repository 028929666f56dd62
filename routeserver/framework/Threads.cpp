// Starting, running and joining framework threads.
#include "routeserver/framework/Threads.h"

MThread::~MThread() {
    if (thread_.joinable()) thread_.join();
}

bool MThread::Start() {
    if (thread_.joinable()) return false;
    running_.store(true);
    try {
        thread_ = std::thread(&MThread::Body, this);
    } catch (...) {
        running_.store(false);
        return false;
    }
    return true;
}

void MThread::Body() {
    try {
        exitCode_ = Run();
    } catch (...) {
        HandleThreadExcept();
    }
    running_.store(false);
}

int MThread::Join() {
    if (thread_.joinable()) thread_.join();
    return exitCode_;
}

RWinThread::~RWinThread() { Join(); }

CWorkerThread::~CWorkerThread() { Join(); }

int CWorkerThread::Run() {
    if (!ThreadInit()) return -1;
    int result = DoWork();
    ThreadCleanup();
    return result;
}

void ThreadHolder::JoinAll() {
    for (std::uint32_t at = 0; at < threads_.Count(); ++at) threads_[at]->Join();
}
