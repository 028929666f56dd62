#include "shell/DV_TripSheetText.h"

#include "platform/os/MessageBox.h"
#include "platform/os/Utf8Text.h"

std::string DatePart(const std::string& dateTime) { return dateTime.substr(0, dateTime.find(' ')); }

std::string TimePart(const std::string& dateTime) {
    const size_t blank = dateTime.find(' ');
    return blank == std::string::npos ? std::string() : dateTime.substr(blank + 1);
}

std::string TripSheetTimeText(const std::string& time) {
    std::string text = time;
    if (!text.empty() && text[0] == '0')
        text.erase(0, 1);
    // "h:mm:ss" keeps "h:mm": the seconds are the database's, never typed.
    const size_t first = text.find(':');
    const size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second != std::string::npos) {
        size_t end = second + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        text.erase(second, end - second);
    }
    return text;
}

bool RefuseTooLongEntry(const std::string& label, const std::string& text, std::size_t limit, bool inCell) {
    const std::size_t typed = platform::os::Utf8Characters(text);
    if (typed <= limit)
        return false;
    platform::BoxRequest box;
    box.title = "Too long";
    box.text = "The " + label + " holds at most " + std::to_string(limit) + " characters; " + std::to_string(typed) +
               " were typed." + (inCell ? " Shorten it, or press Escape to keep the one stored." : "");
    box.icon = platform::BoxIcon::Warning;
    platform::ShowMessageBox(box);
    return true;
}

void TripSheetMessage(const std::string& text) {
    platform::BoxRequest box;
    box.title = kTripSheetCaption;
    box.text = text;
    box.buttons = platform::BoxButtons::Ok;
    box.icon = platform::BoxIcon::None;
    platform::ShowMessageBox(box);
}

void TripSheetPrintError() {
    platform::BoxRequest box;
    box.title = kTripSheetCaption;
    box.text = "Error printing Trip Sheet.\nEror code: 1";
    box.icon = platform::BoxIcon::Error;
    platform::ShowMessageBox(box);
}
