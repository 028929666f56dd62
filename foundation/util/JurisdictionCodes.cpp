#include "foundation/util/JurisdictionCodes.h"

std::string CurrentJurisdictionCode(std::string_view code) {
    for (const auto& [old, now] : kOldJurisdictionCodes) {
        if (code == old) return std::string(now);
    }
    return std::string(code);
}

std::string_view OldJurisdictionCode(std::string_view code) {
    for (const auto& [old, now] : kOldJurisdictionCodes) {
        if (code == now) return old;
    }
    return {};
}

std::string_view OtherJurisdictionCode(std::string_view code) {
    for (const auto& [old, now] : kOldJurisdictionCodes) {
        if (code == now) return old;
        if (code == old) return now;
    }
    return {};
}

bool IsOldJurisdictionCode(std::string_view code) {
    for (const auto& pair : kOldJurisdictionCodes) {
        if (code == pair.first) return true;
    }
    return false;
}

bool SameJurisdictionCode(std::string_view a, std::string_view b) {
    return a == b || CurrentJurisdictionCode(a) == CurrentJurisdictionCode(b);
}

std::string CurrentJurisdictionCodeSql(const std::string& column) {
    std::string sql = "CASE " + column;
    for (const auto& [old, now] : kOldJurisdictionCodes) {
        sql += " WHEN '" + std::string(old) + "' THEN '" + std::string(now) + "'";
    }
    return sql + " ELSE " + column + " END";
}
