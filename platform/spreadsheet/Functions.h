// The worksheet functions the templates and forms use (SUM, ROUND, IF, VLOOKUP, TEXT, DATE ...), by name.
#pragma once

#include "platform/spreadsheet/Evaluator.h"

#include <string>
#include <vector>

namespace platform::ss {

struct FunctionImpl {
    int minArgs;
    int maxArgs; // -1: any number
    Value (*call)(Evaluator& ev, const std::vector<NodePtr>& args);
};

// The function of that (upper-case) name; null when there is none, which the formula shows as #NAME?.
const FunctionImpl* FindFunction(const std::string& name);

} // namespace platform::ss
