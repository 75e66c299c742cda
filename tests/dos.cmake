# The DOS target's tests: its executables' form, its link maps, and runs in DOSBox (headless,
# and under Xvfb for keys through the X server).
if(VPC_DOS_BUILT)
  # The programs run in DOSBox and, from the package disk, in vornapc (which also reads the
  # executables here).
  vpc_room_tests(dos DEPENDS vpc_command)
  add_dependencies(test_dos dos_target package_disk)
  if(TARGET package_floppy)
    add_dependencies(test_dos package_floppy)
  endif()
  find_package(X11 REQUIRED)
  target_link_libraries(test_dos PRIVATE X11::X11)
endif()
