#include "reports/ConversionRateDialog.h"

#include "reports/ReportTexts.h"

#include "foundation/ui/DialogResources.h"
#include "foundation/util/Messages.h"

#include <QLineEdit>

#include <cctype>

ConversionRateDialog::ConversionRateDialog(QWidget* parent, std::string& rate)
    : platform::Dialog(parent, DialogResource(kResourceId)), rate_(rate) {}

void ConversionRateDialog::SetupWindow() {
    platform::Dialog::SetupWindow();
    TransferData(platform::Transfer::Set);
}

bool ConversionRateDialog::IsRateText(std::string_view text) {
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    if (text.size() < 3 || text.size() > 16) return false;
    if (!digit(text[0]) || text[1] != '.') return false;
    for (std::size_t i = 2; i < text.size(); ++i) {
        if (!digit(text[i])) return false;
    }
    return true;
}

void ConversionRateDialog::TransferData(platform::Transfer direction) {
    auto* edit = ControlAs<QLineEdit>(kRate);
    if (edit == nullptr) return;
    if (direction == platform::Transfer::Set) {
        edit->setText(QString::fromStdString(rate_));
        return;
    }
    rate_ = edit->text().left(19).toStdString();
}

bool ConversionRateDialog::CanClose() {
    auto* edit = ControlAs<QLineEdit>(kRate);
    const std::string text = edit == nullptr ? std::string() : edit->text().left(49).toStdString();
    if (text.empty()) {
        ShowErrorText(reports::Text(305));
        return false;
    }
    if (!IsRateText(text)) {
        ShowErrorText(reports::Text(130));
        return false;
    }
    // "0.0" has the rate's form, but at a rate of 0 every converted cost would be shown and totalled as 0.00.
    if (text.find_first_not_of("0.") == std::string::npos) {
        ShowErrorText("The conversion rate must be more than 0.");
        return false;
    }
    return true;
}

void ConversionRateDialog::CmOk() {
    if (!CanClose()) return;
    TransferData(platform::Transfer::Get);
    CloseWindow(platform::IDOK);
}
