#include "refdata/RefDataKeys.h"

#include "foundation/util/FileHelpers.h"
#include "foundation/util/TextFormat.h"
#include "platform/window/Dialog.h"
#include "refdata/RefDataHelpers.h"
#include "foundation/ui/TInputDialog.h"

namespace refdata {

int KeyRefusal(const std::string& key, const NewKeyRules& rules) {
    if (key.find('\'') != std::string::npos) {
        return rules.apostropheText;
    }
    if (key.find('\t') != std::string::npos) {
        return rules.tabText;
    }
    std::string trimmed = key;
    TrimText(trimmed);
    if (trimmed.empty()) {
        return rules.emptyText;
    }
    return 0;
}

std::optional<std::string> AskNewKey(QWidget* parent, const NewKeyRules& rules, int& counter, int bufferLength) {
    ++counter;
    std::string key = FormatText(rules.proposal, counter);
    TInputDialog box(parent, rules.caption, rules.prompt, key, bufferLength > 1 ? bufferLength - 1 : 0);
    if (box.Execute() != platform::IDOK) {
        return std::nullopt;
    }
    if (rules.trim) {
        TrimText(key);
    }
    if (const int refusal = KeyRefusal(key, rules)) {
        ErrorBox(Text(refusal));
        return std::nullopt;
    }
    return key;
}

} // namespace refdata
