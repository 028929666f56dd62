// Visibility of the framework classes: both routing libraries are built with hidden symbols and export exactly
// the framework members and the C interface marked here.
#pragma once

#define QUORV_EXPORT __attribute__((visibility("default")))
