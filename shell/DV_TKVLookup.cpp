#include "shell/DV_TKVLookup.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/window/Application.h"
#include "platform/window/ModalScript.h"
#include "shell/DV_Application.h"
#include "shell/DV_SpellHelp.h"
#include "shell/DV_TKVServer.h"
#include "shell/DV_TKVStop.h"

namespace {

std::string Trimmed(std::string text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// Match `index` of the trip's last lookup as the program shows it: postal code, place and state in fixed
// columns, or place and state when the match has no postal code.
std::string MatchLine(DV_TKVServer& server, std::int32_t trip, std::int32_t index)
{
    std::array<char, 200> line{};
    server.TKVSGetFmtMatch(trip, index, line.data(), std::int32_t(line.size()), 7, 22, 4);
    if (line[0] == ' ') {
        line.fill('\0');
        server.TKVSGetFmtMatch(trip, index, line.data(), std::int32_t(line.size()), 0, 29, 4);
    }
    return line.data();
}

} // namespace

DV_TKVLookup::DV_TKVLookup(TKVStopEntry* entry) : entry_(entry)
{
    if (DV_Application* app = DV_Application::Instance(); app && app->TKVServer()) {
        trip_ = app->GetTKVTrip();
    }
}

std::string DV_TKVLookup::EnteredText() const
{
    return entry_ ? entry_->enteredText.substr(0, 100) : std::string();
}

int DV_TKVLookup::Lookup(const char* text, bool interactive)
{
    DV_Application* app = DV_Application::Instance();
    DV_TKVServer* server = app ? app->TKVServer() : nullptr;
    if (trip_ == 0 || !server) {
        return -2;
    }
    if (!text && !entry_) {
        return -1;
    }
    std::string looked;
    if (text) {
        looked = text;
    } else {
        entry_->found = 0;
        entry_->fullName = entry_->enteredText;
        looked = EnteredText();
    }
    server->TKVSTranslateAlias(trip_, 1);
    const bool exactCheck = interactive && !app->Settings().pickListEnabled;
    std::int32_t count = server->TKVSLookup(trip_, looked.c_str(), interactive ? 0 : 2);
    if (exactCheck && count >= 1) {
        std::array<char, 200> line{};
        server->TKVSGetFmtMatch(trip_, 0, line.data(), std::int32_t(line.size()), 7, 22, 4);
        const std::string formatted = line.data();
        const std::string postal = Trimmed(formatted.substr(0, 7));
        const std::string place = formatted.size() > 8 ? Upper(Trimmed(formatted.substr(8, 22))) : std::string();
        // The entry's current full name: its entered text, or during spelling retries the previous attempt.
        const std::string current = entry_ ? entry_->fullName : looked;
        const std::string entered = Upper(Trimmed(current.substr(0, current.find(','))));
        if (entered == place || entered == postal) {
            count = 1;
        }
    }
    int result = -1;
    std::int32_t chosen = 0;
    if (count == 1) {
        result = 1;
    } else if (count > 1 && interactive) {
        DV_SpellHelp pick(platform::Application::MainWindow(), entry_ ? entry_->enteredText : looked, trip_, &chosen);
        result = pick.Execute() == platform::IDOK ? 1 : 0;
        if (result == 0 && entry_) {
            entry_->enteredText = " ";
        }
    } else if (count > 1) {
        result = 1;
    }
    if (entry_) {
        entry_->found = result == 1 ? 1 : 0;
        entry_->fullName = result == 1 ? MatchLine(*server, trip_, chosen) : looked;
    }
    return result;
}
