# Backups and the MDI client with its children and File menu, part of the shell.
target_sources(shell PRIVATE ${CMAKE_CURRENT_LIST_DIR}/DV_Backup.cpp ${CMAKE_CURRENT_LIST_DIR}/MainWinMDIChild.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWinMDIClient.cpp)
target_link_libraries(shell PUBLIC foundation_report)
target_link_libraries(shell PUBLIC platform_zip)
dervane_add_test(shell_backup_test SOURCES DV_Backup_test.cpp DV_BackupDump_test.cpp DV_BackupOtherProgram_test.cpp LIBS shell testsupport LABELS "shell;db")
dervane_add_test(shell_mdi_test SOURCES MainWinMDI_test.cpp LIBS shell LABELS "shell;ui;report"
  ENV QT_QPA_PLATFORM=offscreen)
target_include_directories(shell_mdi_test PRIVATE ${CMAKE_SOURCE_DIR})
