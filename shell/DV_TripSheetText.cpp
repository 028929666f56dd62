#include "shell/DV_TripSheetText.h"

#include "platform/os/MessageBox.h"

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
