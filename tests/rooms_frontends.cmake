# The front-end tests run the whole vornapc (in a window under Xvfb, in tmux) and read the
# window back through Xlib.
if(TARGET test_host)
  add_dependencies(test_host vornapc)
  if(VPC_SDL)
    find_package(X11 REQUIRED)
    target_link_libraries(test_host PRIVATE X11::X11)
  endif()
endif()
# vornatubes: its options and layout in-process, and the whole command under Xvfb and tmux.
if(TARGET test_host AND TARGET vpc_tubes)
  add_dependencies(test_host vornatubes)
  target_link_libraries(test_host PRIVATE vpc_tubes)
endif()
