# The font generator: font blocks from their text art, and specimen pictures of them.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(PNG REQUIRED)
  add_executable(fontgen ${CMAKE_CURRENT_LIST_DIR}/fontgen.cpp ${CMAKE_SOURCE_DIR}/data/palette.cpp)
  target_link_libraries(fontgen PRIVATE PNG::PNG)
  vpc_folder_include(fontgen data)
endif()
