# The art generator: constant Images from the text art in data/art/, and preview pictures.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(PNG REQUIRED)
  add_executable(artgen ${CMAKE_CURRENT_LIST_DIR}/artgen.cpp ${CMAKE_SOURCE_DIR}/data/palette.cpp)
  target_link_libraries(artgen PRIVATE PNG::PNG)
  vpc_folder_include(artgen data)
endif()
