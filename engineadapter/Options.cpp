// Option sets of routes (keys 0 to 49) and of stops (keys 0 to 3), and their library options.
#include "engineadapter/Adapter.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace adapter {
namespace {

enum Width { I32, I16, B, R, T };
constexpr Width kWidths[50] = {I32, I32, I16, B,   T, I16, I16, R, R,   B, R,   B, I32, I32, I32, B,   B,
                               R,   R,   B,   B,   B, I32, B,   B, I32, B, I32, B, I32, I32, I32, I32, I32,
                               B,   I32, I32, I32, R, R,   R,   R, R,   R, R,   R, B,   I32, I32, B};

enum Conversion { Plain, Minutes, TenThousandths, Inverted };
struct LibraryOption {
    int option;
    Conversion conversion;
};
// Library option of each key that has one (-1: none).
LibraryOption Library(int key) {
    switch (key) {
    case 0:
        return {6, Plain};
    case 1:
        return {4, Plain};
    case 3:
        return {3, Plain};
    case 7:
        return {8, Minutes};
    case 8:
        return {9, Minutes};
    case 9:
        return {11, Plain};
    case 10:
        return {10, Minutes};
    case 11:
        return {12, Plain};
    case 13:
        return {19, Plain};
    case 14:
        return {13, Inverted};
    case 15:
        return {5, Plain};
    case 16:
        return {14, Plain};
    case 17:
        return {15, TenThousandths};
    case 18:
        return {16, TenThousandths};
    case 19:
        return {17, Plain};
    case 22:
        return {18, Plain};
    case 25:
        return {30, Plain};
    case 27:
        return {43, Plain};
    case 28:
        return {44, Plain};
    case 29:
        return {34, Plain};
    case 30:
        return {33, Plain};
    case 31:
        return {32, Plain};
    case 32:
        return {35, Plain};
    case 33:
        return {45, Plain};
    case 34:
        return {47, Plain};
    case 35:
        return {41, Plain};
    case 36:
        return {42, Plain};
    case 37:
        return {49, Plain};
    case 46:
        return {25, Plain};
    case 47:
        return {66, Plain};
    case 48:
        return {61, Plain};
    case 49:
        return {64, Plain};
    default:
        if (key >= 38 && key <= 45)
            return {key + 12, TenThousandths};
        return {-1, Plain};
    }
}

struct RouteType {
    std::int16_t code;
    std::int32_t flags;
};
constexpr RouteType kRouteTypes[] = {{0, 0x1}, {1, 0x2}, {2, 0x201}, {3, 0x101}, {5, 0x100001}, {4, 0x4}, {6, 0x401}};

void ApplyRouteTypeFlags(int trip, std::int32_t word) {
    if (word & 0x100000) {
        Trip_SetOption(trip, 1, 0);
        Trip_SetOption(trip, 0, 0);
    } else {
        if (word == 0) {
            Trip_SetOption(trip, 1, 3);
            Trip_SetOption(trip, 0, 0);
        }
        Trip_SetOption(trip, 0, (word & 0xFF) == 2 ? 1 : 0);
    }
    Trip_SetOption(trip, 23, (word & 0x200) ? 1 : 0);
    Trip_SetOption(trip, 22, (word & 0x100) ? 1 : 0);
    Trip_SetOption(trip, 24, (word & 0x400) ? 1 : 0);
}

std::int32_t ReadRouteTypeFlags(int trip) {
    std::int32_t word = Trip_GetOption(trip, 1) == 0 ? 0x100000 : 0;
    word += Trip_GetOption(trip, 0) != 0 ? 2 : 1;
    if (Trip_GetOption(trip, 24))
        word += 0x400;
    if (Trip_GetOption(trip, 23))
        word += 0x200;
    if (Trip_GetOption(trip, 22))
        word += 0x100;
    return word;
}

} // namespace

std::int32_t ScaledOption(float value, double factor) {
    const double product = static_cast<double>(value) * factor;
    const double whole = std::nearbyint(product);
    if (std::fabs(product - whole) <= std::fabs(product) * FLT_EPSILON)
        return static_cast<std::int32_t>(whole);
    return static_cast<std::int32_t>(product);
}

RtOptionsImpl::RtOptionsImpl() {
    for (auto& v : values_)
        v.i = 0;
}

void* RtOptionsImpl::Get(std::int32_t key) {
    if (key < 0 || key >= 50)
        return nullptr;
    if (key == 4)
        return text_.data();
    return &values_[static_cast<size_t>(key)];
}

void RtOptionsImpl::Set(std::int32_t key, const void* value) {
    if (key < 0 || key >= 50 || !value)
        return;
    Slot& slot = values_[static_cast<size_t>(key)];
    switch (kWidths[key]) {
    case I32:
        if (key == 47) // the road speed type, 0 or 1, is handed over in one byte
            slot.i = *static_cast<const unsigned char*>(value);
        else
            std::memcpy(&slot.i, value, 4);
        break;
    case I16:
        std::memcpy(&slot.s, value, 2);
        break;
    case B:
        slot.b = *static_cast<const unsigned char*>(value) != 0;
        break;
    case R:
        std::memcpy(&slot.r, value, 4);
        break;
    case T:
        text_ = static_cast<const char*>(value);
        break;
    }
    if (key == 2) {
        values_[12].i = 0;
        for (const RouteType& t : kRouteTypes)
            if (t.code == slot.s)
                values_[12].i = t.flags;
    } else if (key == 12) {
        values_[2].s = -1;
        for (const RouteType& t : kRouteTypes)
            if (t.flags == slot.i)
                values_[2].s = t.code;
    }
}

IOptions* RtOptionsImpl::Assign(IOptions* other) {
    if (!other || other == this)
        return this;
    static const int order[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 31, 48, 49, 30, 29, 32, 27,
                                28, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47};
    for (int key : order)
        Set(key, other->Get(key));
    return this;
}

IOptions* RtOptionsImpl::Clone() {
    auto* copy = new RtOptionsImpl();
    copy->Assign(this);
    return copy;
}

std::int32_t RtOptionsImpl::Int(int key) {
    switch (kWidths[key]) {
    case I16:
        return values_[static_cast<size_t>(key)].s;
    case B:
        return values_[static_cast<size_t>(key)].b ? 1 : 0;
    case R:
        return static_cast<std::int32_t>(values_[static_cast<size_t>(key)].r);
    default:
        return values_[static_cast<size_t>(key)].i;
    }
}
bool RtOptionsImpl::Bool(int key) {
    return values_[static_cast<size_t>(key)].b;
}
float RtOptionsImpl::Real(int key) {
    return values_[static_cast<size_t>(key)].r;
}
void RtOptionsImpl::SetInt(int key, std::int32_t value) {
    Set(key, &value);
}
void RtOptionsImpl::SetBool(int key, bool value) {
    Set(key, &value);
}
void RtOptionsImpl::SetReal(int key, float value) {
    Set(key, &value);
}
void RtOptionsImpl::SetShort(int key, std::int16_t value) {
    Set(key, &value);
}

void RtOptionsImpl::TakeOver(RtOptionsImpl& other, int trip) {
    static const int order[] = {0,  37, 38, 39, 40, 41, 42, 43, 44, 45, 1,  3,  7,  8,  10, 9,  11, 13, 15, 16, 46,
                                17, 18, 19, 22, 25, 47, 31, 48, 49, 30, 29, 32, 27, 28, 33, 34, 35, 36, 14, 12};
    for (int key : order) {
        const Slot& mine = values_[static_cast<size_t>(key)];
        const Slot& theirs = other.values_[static_cast<size_t>(key)];
        bool differs = false;
        switch (kWidths[key]) {
        case I16:
            differs = mine.s != theirs.s;
            break;
        case B:
            differs = mine.b != theirs.b;
            break;
        case R:
            differs = mine.r != theirs.r;
            break;
        default:
            differs = mine.i != theirs.i;
            break;
        }
        if (!differs)
            continue;
        Set(key, other.Get(key));
        if (key == 12) {
            ApplyRouteTypeFlags(trip, values_[12].i);
            continue;
        }
        const LibraryOption lib = Library(key);
        if (lib.option < 0)
            continue;
        std::int32_t value = Int(key);
        if (kWidths[key] == R)
            value = ScaledOption(Real(key), lib.conversion == Minutes ? 60.0 : 10000.0);
        if (lib.conversion == Inverted)
            value = value == 0 ? 1 : 0;
        Trip_SetOption(trip, lib.option, value);
    }
    Set(24, other.Get(24));
    Set(26, other.Get(26));
    Trip_SetOption(trip, 37, Bool(26) ? 0 : 1);
}

void RtOptionsImpl::LoadFromTrip(int trip) {
    static const int order[] = {6,  49, 50, 51, 52, 53, 54, 55, 57, 56, 4,  3,  8,  9,  10, 11, 12, 19, 5,  14,
                                15, 16, 17, 18, 30, 66, 32, 61, 64, 33, 34, 35, 43, 44, 45, 47, 41, 42, 25, 13};
    for (int option : order) {
        for (int key = 0; key < 50; ++key) {
            const LibraryOption lib = Library(key);
            if (lib.option != option)
                continue;
            const std::int32_t value = Trip_GetOption(trip, option);
            switch (kWidths[key]) {
            case R:
                SetReal(key, static_cast<float>(value) / (lib.conversion == Minutes ? 60.0f : 10000.0f));
                break;
            case B:
                SetBool(key, value != 0);
                break;
            case I16:
                SetShort(key, static_cast<std::int16_t>(value));
                break;
            default:
                SetInt(key, lib.conversion == Inverted ? (value == 0 ? 1 : 0) : value);
                break;
            }
        }
    }
    SetInt(12, ReadRouteTypeFlags(trip));
    SetBool(24, false);
    SetBool(26, false);
}

StopOptionsImpl::StopOptionsImpl() {
    reals_[0] = static_cast<float>(Trip_StopGetOption(-1, -1, 1)) / 1000.0f * 60.0f;
    reals_[1] = static_cast<float>(Trip_StopGetOption(-1, -1, 0)) / 100.0f;
    bools_[0] = Trip_StopGetOption(-1, -1, 2) != 0;
    bools_[1] = Trip_StopGetOption(-1, -1, 3) != 0;
}

void* StopOptionsImpl::Get(std::int32_t key) {
    if (key == 0 || key == 1)
        return &reals_[key];
    if (key == 2 || key == 3)
        return &bools_[key - 2];
    return nullptr;
}

void StopOptionsImpl::Set(std::int32_t key, const void* value) {
    if (!value)
        return;
    if (key == 0 || key == 1)
        std::memcpy(&reals_[key], value, 4);
    else if (key == 2 || key == 3)
        bools_[key - 2] = *static_cast<const unsigned char*>(value) != 0;
}

IOptions* StopOptionsImpl::Assign(IOptions* other) {
    if (!other || other == this)
        return this;
    for (int key = 0; key < 4; ++key)
        Set(key, other->Get(key));
    return this;
}

IOptions* StopOptionsImpl::Clone() {
    auto* copy = new StopOptionsImpl();
    copy->Assign(this);
    return copy;
}

} // namespace adapter
