# Backup archives cut into volumes, part of platform_zip.
target_sources(platform_zip PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ZipVolumes.cpp ${CMAKE_CURRENT_LIST_DIR}/SplitZip.cpp)
dervane_add_test(platform_zip_volumes_test SOURCES ZipVolumes_test.cpp LIBS platform_zip LABELS "os;quick")
