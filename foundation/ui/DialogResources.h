// The program's dialog layouts (the Qt Designer files in resources/dialogs, one per dialog resource id): the
// foundation's dialog bases pass their resource id through here so that the layouts are registered before use.
#pragma once

// Registers the program's layouts once, and returns `resourceId`.
int DialogResource(int resourceId);
