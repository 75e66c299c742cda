# The package disk's writer (mkdisk); cmake/package_disk.cmake runs it once the DOS target,
# whose executables it copies, is known.
set(VPC_PACKAGE_DISK_DIR ${CMAKE_BINARY_DIR}/disk CACHE INTERNAL "The package disk directory")
if(NOT CMAKE_CROSSCOMPILING)
  add_executable(mkdisk ${CMAKE_CURRENT_LIST_DIR}/mkdisk.cpp)
  target_link_libraries(mkdisk PRIVATE vpc_package)
endif()
