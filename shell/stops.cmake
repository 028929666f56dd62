# Stops and fuel purchases of a trip, and the trip list with trip picking, part of the shell: the stops pane and
# its window, the trip list and its window, the trip pick and list option dialogs, with the templates TSStops and
# TripList they load.
target_sources(shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DV_FuelAndStopsSheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DV_PickTrip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DV_StopSheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DV_StopSheetStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DV_TripList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DV_TripListSheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWinMDIClientTripList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TripBarButtons.cpp)

dervane_add_test(shell_stops_test SOURCES DV_StopSheet_test.cpp LIBS shell testsupport LABELS "shell;db;ui;sheet"
  ENV QT_QPA_PLATFORM=offscreen)
target_compile_definitions(shell_stops_test PRIVATE TRIPSHEET_TEMPLATE_DIR="${CMAKE_BINARY_DIR}/templates/")
add_dependencies(shell_stops_test sheet_templates)

dervane_add_test(shell_stops_window_test SOURCES DV_StopsWindow_test.cpp LIBS shell testsupport
  LABELS "shell;db;ui;sheet" ENV QT_QPA_PLATFORM=offscreen DERVANE_GRAB_DIR=${CMAKE_BINARY_DIR}/grabs)
target_compile_definitions(shell_stops_window_test PRIVATE TRIPSHEET_TEMPLATE_DIR="${CMAKE_BINARY_DIR}/templates/"
  DERVANE_VERSION_MAJOR=${PROJECT_VERSION_MAJOR} DERVANE_VERSION_MINOR=${PROJECT_VERSION_MINOR})
add_dependencies(shell_stops_window_test sheet_templates)

dervane_add_test(shell_triplist_test SOURCES DV_TripList_test.cpp LIBS shell testsupport LABELS "shell;db;ui;sheet"
  ENV QT_QPA_PLATFORM=offscreen)
target_compile_definitions(shell_triplist_test PRIVATE TRIPSHEET_TEMPLATE_DIR="${CMAKE_BINARY_DIR}/templates/")
add_dependencies(shell_triplist_test sheet_templates)
