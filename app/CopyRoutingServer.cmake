# Puts the routing server library SOURCE into FOLDER under both its file names, when it has been built.
if(EXISTS "${SOURCE}")
  file(COPY_FILE "${SOURCE}" "${FOLDER}/libTKVSRV32.so" ONLY_IF_DIFFERENT)
  file(COPY_FILE "${SOURCE}" "${FOLDER}/libTKVWSRV.so" ONLY_IF_DIFFERENT)
endif()
