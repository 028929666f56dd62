// The manual MPG switch and its three values, kept in the settings file and shared by the tax and report code.
#pragma once

struct ManualMPGSettings {
    bool useManual = false;
    double lower = 0.0;
    double upper = 0.0;
    double manual = 0.0;
};
