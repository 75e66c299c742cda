# The package disk (drive A:): an image file for each of the package's programs, README.TXT
# and GO.BAT, written into build/disk by mkdisk whenever mkdisk or the readme changes.
set(VPC_PACKAGE_DISK_DIR ${CMAKE_BINARY_DIR}/disk CACHE INTERNAL "The package disk directory")
if(NOT CMAKE_CROSSCOMPILING)
  add_executable(mkdisk ${CMAKE_CURRENT_LIST_DIR}/mkdisk.cpp)
  target_link_libraries(mkdisk PRIVATE vpc_package)
endif()
set(disk_stamp ${CMAKE_BINARY_DIR}/disk.stamp)
add_custom_command(OUTPUT ${disk_stamp}
  COMMAND mkdisk ${VPC_PACKAGE_DISK_DIR} ${CMAKE_CURRENT_LIST_DIR}/mkdisk.readme.txt
  COMMAND ${CMAKE_COMMAND} -E touch ${disk_stamp}
  DEPENDS mkdisk ${CMAKE_CURRENT_LIST_DIR}/mkdisk.readme.txt
  COMMENT "Writing the package disk" VERBATIM)
add_custom_target(package_disk DEPENDS ${disk_stamp})
