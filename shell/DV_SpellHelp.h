// The pick list of places (dialog 2200 "Location lookup"): every match of the routing trip's last lookup, one line
// each with postal code, place and state in tab-separated columns; OK or a double click takes the selected one.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/Dialog.h"

class DV_SpellHelp : public platform::Dialog {
public:
    static constexpr int kResource = 2200;
    static constexpr int kCount = 2201, kList = 2202;

    // chosen receives the selected line's index when the dialog closes with OK.
    DV_SpellHelp(QWidget* parent, std::string shownText, std::int32_t trip, std::int32_t* chosen);
    void TransferData(platform::Transfer direction) override;
    void CmOk() override;

protected:
    void SetupWindow() override;

private:
    void FillList();

    std::string shownText_;
    int lines_ = 0;
    std::int32_t* chosen_;
    std::int32_t trip_;
};
