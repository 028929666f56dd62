// The string-table numbers of the reference-data dialogs' own refusals (the other texts keep the numbers the
// program always had).
#pragma once

namespace refdata {

inline constexpr int kUnitIdEmpty = 528;
inline constexpr int kFleetNameTabs = 529;
inline constexpr int kFleetNameEmpty = 530;
inline constexpr int kRenameToRetired = 531;
inline constexpr int kTrailerNumberEmpty = 532;
inline constexpr int kVendorEmpty = 533;
inline constexpr int kRenameFailed = 535;
// An archive that also holds quarters of another database is left alone (database maintenance).
inline constexpr int kArchiveOfAnotherDatabase = 670;

} // namespace refdata
