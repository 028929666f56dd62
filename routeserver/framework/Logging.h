// The framework's log publishing: a published message with its tick count, number and text, the fixed holder of
// one log record, and subscribers that hand messages to a callback or append them to a file.
#pragma once

#include "routeserver/framework/FrameworkLocks.h"
#include "routeserver/framework/QuorvString.h"
#include "routeserver/framework/TVector.h"

#include <cstdint>
#include <string>

// Milliseconds of a steady clock, as 32 bits (the utility library's tick count).
QUORV_EXPORT std::uint32_t TIME_GetTickCount();

struct LogDataMsg {
    std::int32_t number;
    const char* text;
};

class QUORV_EXPORT LogPublisher {
public:
    // Records the tick count, the number and a copy of the text.
    LogPublisher(long number, const char* text);
    LogPublisher(const LogPublisher& other);  // with a text copy of its own
    LogPublisher& operator=(const LogPublisher& other);
    ~LogPublisher();
    std::uint32_t Ticks() const { return ticks_; }
    long Number() const { return number_; }
    const char* Text() const { return text_; }

private:
    std::uint32_t ticks_;
    long number_;
    char* text_;
};

// One log record of fixed size.
struct QUORV_EXPORT LogDataHolder {
    unsigned char bytes[580] = {};
};
static_assert(sizeof(LogDataHolder) == 580);

class QUORV_EXPORT LogSubscriber {
public:
    using Callback = void (*)(std::uintptr_t user, LogDataMsg* message);
    LogSubscriber() = default;
    LogSubscriber(Callback callback, std::uintptr_t user) : user_(user), callback_(callback) {}
    virtual ~LogSubscriber() = default;
    // Hands the message to the callback; without one, nothing happens.
    virtual void LogHandler(LogDataMsg* message) {
        if (callback_) callback_(user_, message);
    }
    virtual void Init() {}
    virtual void Cleanup() {}
    virtual void Flush() {}

private:
    std::uint32_t words_[2] = {};
    std::uintptr_t user_ = 0;
    Callback callback_ = nullptr;
    TVector<std::uint32_t> filters_;
};

// A subscriber that appends "<number> <text>" lines to a file.
class QUORV_EXPORT FileLogger : public LogSubscriber {
public:
    explicit FileLogger(std::string path) : path_(std::move(path)) {}
    void LogHandler(LogDataMsg* message) override;
    void Flush() override {}
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    critSec lock_;
};

// The data of a logger dedicated to one file (its two words belong to the utility library).
struct QUORV_EXPORT DedicatedFileLogger {
    std::uint32_t words[2] = {};
};

class QUORV_EXPORT MessageScreenProducer {
public:
    virtual ~MessageScreenProducer() = default;
    virtual void Produce(const char* text) = 0;
};
