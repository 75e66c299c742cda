# The MZ writer: turns the DOS target's linked ELF images into .EXE files (dos/).
if(NOT CMAKE_CROSSCOMPILING)
  add_executable(mzwrite ${CMAKE_CURRENT_LIST_DIR}/mzwrite.cpp)
endif()
