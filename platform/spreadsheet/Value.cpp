#include "platform/spreadsheet/Value.h"

#include <strings.h>

namespace platform::ss {

namespace {
constexpr const char* kErrorTexts[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"};
}

const char* ErrorText(ErrorCode code) { return kErrorTexts[static_cast<int>(code)]; }

bool ParseErrorText(const std::string& text, ErrorCode& code) {
    for (int i = 0; i < 7; ++i)
        if (strcasecmp(text.c_str(), kErrorTexts[i]) == 0) {
            code = static_cast<ErrorCode>(i);
            return true;
        }
    return false;
}

} // namespace platform::ss
