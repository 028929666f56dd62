# Database file copies and switching (the daily copy in "BACKUP", tools started with a wait), part of foundation_db.
target_sources(foundation_db PRIVATE ${CMAKE_CURRENT_LIST_DIR}/DB_FileCopy.cpp)
dervane_add_test(foundation_db_filecopy_test SOURCES DB_FileCopy_test.cpp DB_FileCopyOtherProgram_test.cpp LIBS foundation_db testsupport
  LABELS "db")
