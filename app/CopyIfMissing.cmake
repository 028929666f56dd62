# Copies SOURCE to TARGET unless TARGET exists: a file the program changes is not overwritten by the next build.
if(NOT EXISTS "${TARGET}")
  configure_file("${SOURCE}" "${TARGET}" COPYONLY)
endif()
