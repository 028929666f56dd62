// Callback messages with typed payloads, their listeners, and activities that a user interface completes or waits
// for.
#pragma once

#include "routeserver/framework/Lockable.h"
#include "routeserver/framework/QuorvString.h"
#include "routeserver/framework/TVector.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

using EMsgID = std::int32_t;

class QUORV_EXPORT CBDataBase {
public:
    explicit CBDataBase(std::int32_t type) : type_(type) {}
    std::int32_t Type() const { return type_; }

protected:
    virtual ~CBDataBase() = default;

private:
    std::int32_t type_;
};

// A payload kind: `Type` is its message type number; CastIsPossible is true exactly for it.
template <std::int32_t Kind>
class CBDataKind : public CBDataBase {
public:
    static constexpr std::int32_t kType = Kind;
    static bool CastIsPossible(std::int32_t type) { return type == Kind; }
    CBDataKind() : CBDataBase(Kind) {}
    ~CBDataKind() override = default;
};

struct QUORV_EXPORT CBDataL : CBDataKind<1> { std::int32_t value = 0; };
struct QUORV_EXPORT CBDataLOut : CBDataKind<2> { std::int32_t value = 0; };
struct QUORV_EXPORT CBData2L : CBDataKind<4> { std::int32_t first = 0, second = 0; };
struct QUORV_EXPORT CBData2LOut : CBDataKind<5> { std::int32_t first = 0, second = 0; };
struct QUORV_EXPORT CBDataNormal : CBDataKind<6> {
    std::int32_t before = 0;
    Quorvwstring text;
    std::int32_t after = 0;
};
struct QUORV_EXPORT CBData_In2wsz_Out1L : CBDataKind<8> {
    const char16_t* first = nullptr;
    const char16_t* second = nullptr;
    std::int32_t out = 0;
};
struct QUORV_EXPORT CBDataGetAttr : CBDataKind<9> {
    Quorvwstring name;
    std::int32_t word = 0;
    Quorvwstring value;
};
struct QUORV_EXPORT CBDataUIMsg : CBDataKind<10> {
    std::int32_t words[5] = {};
    // Called when the message is put in a queue; does nothing.
    void OnEnqueue(bool) const {}
};

template <typename M>
class TCallbackMediator;

// A listener keeps a counted reference to the mediator it is registered with.
template <typename M>
class QUORV_EXPORT TCallbackListener : public TLocker<CBaseLockable> {
public:
    ~TCallbackListener() override = default;
    virtual void DoCallback(const M&) {}
};

struct CBMsgPlusData {
    EMsgID id;
    const CBDataBase* data;
};

// A listener that receives callbacks through OnCallback, for the message ids it registered.
class QUORV_EXPORT CallbackListener : public TCallbackListener<CBMsgPlusData> {
public:
    CallbackListener() = default;
    CallbackListener(const CallbackListener& other) = default;
    CallbackListener& operator=(const CallbackListener& other) = default;
    virtual void Register(EMsgID id) {
        if (!registered_.Exists(id)) registered_.Add(id);
    }
    virtual void Unregister(EMsgID id) {
        unsigned long at = registered_.Find(id);
        if (at != TVector<EMsgID>::kNotFound) registered_.DeleteAt(static_cast<std::uint32_t>(at));
    }
    void DoCallback(const CBMsgPlusData& message) override {
        if (registered_.Exists(message.id)) OnCallback(message.id, message.data);
    }
    virtual void OnCallback(EMsgID, const CBDataBase*) {}
    CBaseLockable* GetMediator() const { return GetLockable(); }

private:
    TVector<EMsgID> registered_;
    std::uint32_t word_ = 0;
};

// Work that one side completes and another side may wait for; counted (it starts with one reference).
class QUORV_EXPORT CQuorvActivity : public TLockable<critSec> {
public:
    CQuorvActivity() : TLockable<critSec>(1) {}
    // Marks the activity done (with its outcome) and wakes the waiters.
    virtual void Completed(bool success);
    // Waits up to `milliseconds` (0xFFFFFFFF, that is -1: without limit); true when the activity completed. The
    // count is the maker's 32-bit unsigned long, so a caller's -1 is the wait without limit on any platform.
    virtual bool WaitForCompletion(QuorvULong milliseconds);
    virtual void DoActivity() = 0;
    bool Succeeded() const { return success_; }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool completed_ = false;
    bool success_ = false;
};

// An activity carrying a user-interface message.
class QUORV_EXPORT SkyhelmUIMsg : public CQuorvActivity {
public:
    SkyhelmUIMsg(std::int32_t message = 0, std::int32_t parameter = -1) : message_(message), parameter_(parameter) {}
    void DoActivity() override {}
    std::int32_t Message() const { return message_; }

private:
    std::int32_t message_;
    std::int32_t parameter_;
};

class QUORV_EXPORT CQuorvUIActivity : public SkyhelmUIMsg {
public:
    explicit CQuorvUIActivity(const char* name = "") : name_(name) {}
    bool operator==(const SkyhelmUIMsg& other) const { return Message() == other.Message(); }
    const Quorvustring& Name() const { return name_; }

private:
    Quorvustring name_;
    std::uint32_t word_ = 0;
};
