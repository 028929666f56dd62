// The tax part's main-window commands: "&Tax Forms..." opens the tax-forms dialog.
#pragma once

#include "shell/DV_CommandModule.h"

DV_CommandModule TaxCommandModule();
