# The arrows between rooms, enforced by the build: a room compiles against the rooms below it,
# and an include of a room above it is not found. Each probe is built by its test, not by `all`.
set(vpc_arrow_probes
  "kit_sees_platform|vpc_kit|platform/services.h|builds"
  "kit_does_not_see_saver|vpc_kit|saver/vorna.h|fails"
  "platform_does_not_see_kit|vpc_platform|kit/image.h|fails"
  "machine_does_not_see_platform|vpc_machine|platform/services.h|fails"
  "machine_does_not_see_dos|vpc_machine|machine/dos/dos.h|fails"
  # The BIOS stands on the chips and knows the machine only as its Board.
  "bios_sees_the_chips|vpc_bios|machine/vga.h|builds"
  "bios_does_not_see_the_machine|vpc_bios|machine/machine.h|fails"
  "chips_do_not_see_the_bios|vpc_chips|machine/bios/bios.h|fails"
  "chips_do_not_see_the_machine|vpc_chips|machine/machine.h|fails"
  "dos_does_not_see_the_shell|vpc_dos|machine/shell/shell.h|fails"
  "shell_sees_dos|vpc_shell|machine/dos/dos.h|builds"
  "figures_does_not_see_host|vpc_figures|host/session.h|fails"
  # The package's code reaches the PC through the seam alone, never the machine itself.
  "kit_sees_the_seam|vpc_kit|platform/seam.h|builds"
  "kit_does_not_see_machine|vpc_kit|machine/machine.h|fails"
  "figures_does_not_see_machine|vpc_figures|machine/memory.h|fails"
  "demo_does_not_see_machine|vpc_demo|machine/programs.h|fails"
  "setup_does_not_see_machine|vpc_setup|machine/cost.h|fails"
  "install_does_not_see_machine|vpc_install|machine/guest_dos.h|fails"
  # The package disk's writer sees the registry and the programs, no host.
  "mkdisk_sees_the_package|mkdisk|package/package.h|builds"
  "mkdisk_does_not_see_host|mkdisk|host/session.h|fails"
  # The page links the host's portable room and the registry (web/CMakeLists.txt): none of
  # the native front-ends, libraries or the vornapc command are in their view.
  "page_rooms_see_the_session|vpc_host+vpc_package|host/session.h|builds"
  "page_rooms_do_not_see_the_window|vpc_host+vpc_package|host/sdl/sdl_frontend.h|fails"
  "page_rooms_do_not_see_the_terminal|vpc_host+vpc_package|host/terminal/terminal_frontend.h|fails"
  "page_rooms_do_not_see_the_recorder|vpc_host+vpc_package|host/gif/gif_recorder.h|fails"
  "page_rooms_do_not_see_the_command|vpc_host+vpc_package|host/command/cli.h|fails"
  # vornatubes draws in X or the terminal; the window and vornapc's command are not its.
  "tubes_sees_the_terminal|vpc_tubes|host/terminal/terminal_frontend.h|builds"
  "tubes_does_not_see_the_window|vpc_tubes|host/sdl/sdl_frontend.h|fails"
  "tubes_does_not_see_the_command|vpc_tubes|host/command/frontends.h|fails"
  "terminal_does_not_see_the_window|vpc_terminal|host/sdl/sdl_window.h|fails")
foreach(probe ${vpc_arrow_probes})
  string(REPLACE "|" ";" fields "${probe}")
  list(GET fields 0 name)
  list(GET fields 1 room)
  list(GET fields 2 header)
  list(GET fields 3 outcome)
  # A room, rooms joined by +, or an executable, whose libraries the probe links.
  string(REPLACE "+" ";" room "${room}")
  if(TARGET "${room}")
    get_target_property(type ${room} TYPE)
    if(type STREQUAL "EXECUTABLE")
      get_target_property(room ${room} LINK_LIBRARIES)
    endif()
  endif()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/arrows/${name}.cpp)
  file(WRITE ${source} "#include \"${header}\"\n")
  add_library(arrow_${name} OBJECT EXCLUDE_FROM_ALL ${source})
  target_link_libraries(arrow_${name} PRIVATE ${room})
  add_test(NAME Arrows.${name}
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target arrow_${name})
  # One build of the tree at a time.
  set_tests_properties(Arrows.${name} PROPERTIES RESOURCE_LOCK build_tree)
  if(outcome STREQUAL "fails")
    set_tests_properties(Arrows.${name} PROPERTIES
                         PASS_REGULAR_EXPRESSION "${header}: No such file or directory")
  endif()
endforeach()
