# The trip sheets, part of the shell: the header and legs panes, their layout window with the trip menu 16000, the
# trip navigation, route runs with the routing trip sheet and the route reports, the sizing of sheet windows and the
# Edit > Trip Sheets command module, with the templates they load.
target_sources(shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DV_RouteReports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DV_SpellHelp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DV_TKVLookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DV_TKVStop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DV_TKVTripSheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DV_NewTripDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DV_TripSheetBody.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DV_TripSheetBodyEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DV_TripSheetCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DV_TripSheetID.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DV_TripSheetIDEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DV_TripSheetIDCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DV_TripSheetLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DV_TripSheetRoute.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DV_TripSheetRunRoute.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DV_TripSheetStamps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DV_TripSheetText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FindAdjacentTrip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SheetWindowSize.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWinMDIClientTrips.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StateReportLegs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TripLeg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TripSheetMDIChild.cpp)
set_target_properties(shell PROPERTIES AUTOMOC ON)

dervane_add_test(shell_tripsheet_test SOURCES DV_TripSheet_test.cpp DV_TripSheetHeld_test.cpp
  DV_TripSheetLegEdit_test.cpp StateReportLegs_test.cpp DV_TKVStop_test.cpp DV_TripSheetSave_test.cpp DV_TripSheetHeader_test.cpp
  DV_TripSheetPaste_test.cpp LIBS shell testsupport LABELS "shell;db;ui;sheet"
  ENV QT_QPA_PLATFORM=offscreen)
target_compile_definitions(shell_tripsheet_test PRIVATE TRIPSHEET_TEMPLATE_DIR="${CMAKE_BINARY_DIR}/templates/")
add_dependencies(shell_tripsheet_test sheet_templates)

dervane_add_test(shell_tripsheet_window_test SOURCES DV_TripSheetWindow_test.cpp DV_SaveFailureWindow_test.cpp
  DV_BackupOpenWindows_test.cpp DV_LongTripWindow_test.cpp LIBS shell testsupport
  LABELS "shell;db;ui;sheet" ENV QT_QPA_PLATFORM=offscreen DERVANE_GRAB_DIR=${CMAKE_BINARY_DIR}/grabs)
target_compile_definitions(shell_tripsheet_window_test PRIVATE TRIPSHEET_TEMPLATE_DIR="${CMAKE_BINARY_DIR}/templates/"
  DERVANE_VERSION_MAJOR=${PROJECT_VERSION_MAJOR} DERVANE_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  DERVAPP_FOLDER="$<TARGET_FILE_DIR:dervapp32>")
# Route runs use the routing server library and its settings as the build installs them beside the program.
add_dependencies(shell_tripsheet_window_test sheet_templates dervapp32)

# The trip sheet's results and the sheets' repainting and keys, in the running program with the routing library.
find_package(Qt6 REQUIRED COMPONENTS Test)
dervane_add_test(shell_tripsheet_routing_test SOURCES DV_TripSheetRouting_test.cpp DV_TripSheetKeysAndRepaint_test.cpp
  DV_TripSheetRunRouteWindow_test.cpp DV_TripSheetPlacesWindow_test.cpp DV_TripSheetTrailerWindow_test.cpp
  DV_TripSheetPrintFileWindow_test.cpp DV_TripSheetDecimalCommaWindow_test.cpp
  LIBS shell testsupport Qt6::Test
  LABELS "shell;db;ui;sheet;route" ENV QT_QPA_PLATFORM=offscreen)
target_compile_definitions(shell_tripsheet_routing_test PRIVATE TRIPSHEET_TEMPLATE_DIR="${CMAKE_BINARY_DIR}/templates/"
  DERVANE_VERSION_MAJOR=${PROJECT_VERSION_MAJOR} DERVANE_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  DERVAPP_FOLDER="$<TARGET_FILE_DIR:dervapp32>")
add_dependencies(shell_tripsheet_routing_test sheet_templates dervapp32)

# Server mode through a server outage, on a private cluster the test stops and starts (scripts/pg-cluster.sh), with
# the office's database made by the schema tool; and a server that answers in French.
dervane_add_test(shell_server_test SOURCES DV_ServerOutage_test.cpp LIBS shell testsupport testsupport_locale LABELS "shell;db;ui"
  ENV QT_QPA_PLATFORM=offscreen DERVANE_PG_CLUSTER_SCRIPT=${CMAKE_SOURCE_DIR}/scripts/pg-cluster.sh
      DERVANE_SCHEMA_TOOL=$<TARGET_FILE:schema_build_db> DERVANE_SCHEMA_DIR=${CMAKE_SOURCE_DIR}/schema)
target_compile_definitions(shell_server_test PRIVATE TRIPSHEET_TEMPLATE_DIR="${CMAKE_BINARY_DIR}/templates/"
  DERVANE_VERSION_MAJOR=${PROJECT_VERSION_MAJOR} DERVANE_VERSION_MINOR=${PROJECT_VERSION_MINOR})
add_dependencies(shell_server_test sheet_templates schema_build_db)
