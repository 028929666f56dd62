// The texts that start-up, routing binding and shutdown show to the user, kept in one place.
#pragma once

namespace shelltext {

inline constexpr const char* kAppName = "TRAKVEL|Dervane";
inline constexpr const char* kStartupErrorTitle = "TRAKVEL|Dervane Error";

inline constexpr const char* kNoIniFile = "Cannot find initialization file";
inline constexpr const char* kBadIniFile = "Bad initialization file: ";
inline constexpr const char* kNoDatabaseFile =
    "DataBase file name specified in initialization file could not be found";
inline constexpr const char* kNoTaxFormsPath = "Bad initialization file: Path for tax forms not found";
inline constexpr const char* kNoTripSheetsPath = "Bad initialization file: Path for trip sheets not found";
inline constexpr const char* kLibraryFailure = "Failure loading 32bit library";
inline constexpr const char* kDatabaseNotOpened = "Database could not be opened";
inline constexpr const char* kNoProductVersion = "Cannot read product version";
inline constexpr const char* kDatabaseNotCurrent = "Your database is not current, contact Quorv for assistance.";
inline constexpr const char* kVersionQuestion =
    "Your dervane database does not have the latest rates.  Contact Quorv for help running the update program. "
    "Do you wish to continue using Dervane?";
inline constexpr const char* kVersionQuestionTitle = "The Database Version Mismatch";
inline constexpr const char* kExiting = "Exiting the Dervane program";

inline constexpr const char* kNoRoutingVersion =
    "Error getting TRAKVEL version.  As a result, you will not be able to generate TRAKVEL routes manually or "
    "through the import wizard";
inline constexpr const char* kNoRoutingServer =
    "Error connecting to TRAKVEL.  You will not be able to use the Run Route button in Trips or the Save & Run "
    "button in the Import Wizard";

} // namespace shelltext
