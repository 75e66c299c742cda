# The DOS target's tests: its executables' form, its link maps, and runs in DOSBox (headless,
# and under Xvfb for keys through the X server).
if(VPC_DOS_BUILT)
  vpc_room_tests(dos DEPENDS)
  add_dependencies(test_dos dos_target)
  find_package(X11 REQUIRED)
  target_link_libraries(test_dos PRIVATE X11::X11)
endif()
