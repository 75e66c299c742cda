vpc_room_tests(machine DEPENDS vpc_pc)
vpc_room_tests(platform DEPENDS vpc_platform vpc_pc)
vpc_room_tests(kit DEPENDS vpc_kit vpc_pc)
vpc_room_tests(data DEPENDS vpc_data vpc_kit)
vpc_room_tests(figures DEPENDS vpc_figures vpc_pc)
vpc_room_tests(setup DEPENDS vpc_setup vpc_command)
vpc_room_tests(saver DEPENDS vpc_saver vpc_command)
vpc_room_tests(demo DEPENDS vpc_demo vpc_command)
vpc_room_tests(host DEPENDS vpc_command)
if(TARGET test_host)
  add_dependencies(test_host package_disk)  # the tests boot with the package disk on A:
endif()
if(TARGET test_demo)
  add_dependencies(test_demo package_disk)  # DEMO.EXE is run from the package disk on A:
endif()
if(TARGET test_setup)
  add_dependencies(test_setup package_disk)  # vornapc runs with A: on the package disk
endif()
if(TARGET test_saver)
  add_dependencies(test_saver package_disk)  # VORNA.EXE is run from the package disk on A:
endif()
if(TARGET test_host)
  find_package(ZLIB REQUIRED)  # the golden dumps are stored gzipped
  target_link_libraries(test_host PRIVATE ZLIB::ZLIB)
endif()
if(TARGET test_data)
  add_dependencies(test_data artgen)  # the generator's own tests run it
endif()
