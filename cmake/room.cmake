# One static library per room, from every .cpp in its folder.
#
# A room sees only its own folder and the rooms it depends on: its include directory holds a
# single link, <room> -> its folder, and the directories of the rooms below come with their
# libraries. An include of a room above (or beside) it does not compile.
function(vpc_room name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXTRA_SOURCES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(APPEND sources ${ARG_EXTRA_SOURCES})
  set(include_dir ${CMAKE_BINARY_DIR}/rooms/${name})
  file(MAKE_DIRECTORY ${include_dir})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_dir}/${name} SYMBOLIC)
  if(sources)
    add_library(vpc_${name} STATIC ${sources})
    target_include_directories(vpc_${name} PUBLIC ${include_dir})
    target_link_libraries(vpc_${name} PUBLIC ${ARG_DEPENDS})
  else()
    add_library(vpc_${name} INTERFACE)
    target_include_directories(vpc_${name} INTERFACE ${include_dir})
    target_link_libraries(vpc_${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# The include directory of a folder that is no library (tests/, for their shared fixtures).
function(vpc_folder_include target folder)
  set(include_dir ${CMAKE_BINARY_DIR}/folders/${folder})
  file(MAKE_DIRECTORY ${include_dir})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${include_dir}/${folder} SYMBOLIC)
  target_include_directories(${target} PRIVATE ${include_dir})
endfunction()
