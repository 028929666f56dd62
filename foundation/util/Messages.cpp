#include "foundation/util/Messages.h"

#include "platform/os/MessageBox.h"
#include "resources/StringTable.h"

namespace {
// The longest format the error box takes from the string table.
constexpr std::size_t kMaxFormat = 255;
} // namespace

void ShowErrorText(const std::string& text) {
    platform::ShowMessageBox(platform::BoxRequest{std::string(kErrorCaption), text, platform::BoxButtons::Ok,
                                                  platform::BoxIcon::Warning, true});
}

void ShowWarningText(const std::string& text) {
    platform::ShowMessageBox(platform::BoxRequest{std::string(kWarningCaption), text, platform::BoxButtons::Ok,
                                                  platform::BoxIcon::Warning, false});
}

bool LoadErrorFormat(int id, std::string& format) {
    auto text = resources::LoadStringText(id);
    if (!text) {
        return false;
    }
    format = std::string(text->substr(0, kMaxFormat));
    return true;
}
