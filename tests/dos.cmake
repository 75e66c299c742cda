# The DOS target's tests: its executables' form, its link maps, and runs in DOSBox (headless,
# and under Xvfb for keys through the X server).
if(VPC_DOS_BUILT)
  # vornapc reads the executables (machine) and runs the programs beside DOSBox (command).
  vpc_room_tests(dos DEPENDS vpc_machine vpc_command)
  add_dependencies(test_dos dos_target package_disk)
  if(TARGET package_floppy)
    add_dependencies(test_dos package_floppy)
  endif()
  find_package(X11 REQUIRED)
  target_link_libraries(test_dos PRIVATE X11::X11)
endif()
