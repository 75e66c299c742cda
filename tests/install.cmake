vpc_room_tests(install DEPENDS vpc_install vpc_command)
if(TARGET test_install)
  add_dependencies(test_install package_disk)  # INSTALL.EXE is run from the package disk on A:
endif()
