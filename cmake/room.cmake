# One static library per room, from every .cpp in its folder but those named in EXCLUDE (files
# or folders relative to it, such as a command's main.cpp, which its executable compiles, or a
# subfolder that is a room of its own), or from the files named in ONLY, when a folder holds
# two rooms (machine/: the chips, and the machine put together from them).
#
# A room sees only its own folder and the rooms it depends on: its include directory holds a
# single link, <folder> -> its folder (machine/dos for the room in machine/dos), and the
# directories of the rooms below come with their libraries. An include of a room above (or
# beside) it does not compile. What EXCLUDE leaves out is not in the room's view either (so
# machine/ does not see machine/dos/ when that is a room standing on it), and a room of ONLY
# sees just its own files there.
#
# PRIVATE_DEPENDS names rooms the library's own files use but its headers never show: the
# rooms above link with them without seeing them (the platform's vornapc target and machine).
function(vpc_room name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PRIVATE_DEPENDS;EXTRA_SOURCES;EXCLUDE;ONLY" ${ARGN})
  if(ARG_ONLY)
    set(sources)
    foreach(file ${ARG_ONLY})
      if(file MATCHES "\\.cpp$")
        list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
      endif()
    endforeach()
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  set(kept)
  foreach(source ${sources})
    file(RELATIVE_PATH relative ${CMAKE_CURRENT_SOURCE_DIR} ${source})
    set(excluded_here FALSE)
    foreach(excluded ${ARG_EXCLUDE})
      string(FIND "${relative}" "${excluded}" at)
      if(relative STREQUAL excluded OR (excluded MATCHES "/$" AND at EQUAL 0))
        set(excluded_here TRUE)
      endif()
    endforeach()
    if(NOT excluded_here)
      list(APPEND kept ${source})
    endif()
  endforeach()
  set(sources ${kept})
  list(APPEND sources ${ARG_EXTRA_SOURCES})

  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(include_dir ${CMAKE_BINARY_DIR}/rooms/${name})
  set(view ${include_dir}/${folder})
  get_filename_component(view_parent ${view} DIRECTORY)
  file(MAKE_DIRECTORY ${view_parent})
  if(IS_SYMLINK ${view})
    file(REMOVE ${view})
  elseif(IS_DIRECTORY ${view})
    file(REMOVE_RECURSE ${view})  # a view of links only: the folder itself is not touched
  endif()
  if(ARG_EXCLUDE OR ARG_ONLY)
    # A view of the room's own entries, one link each.
    file(MAKE_DIRECTORY ${view})
    file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/*)
    foreach(entry ${entries})
      if(ARG_ONLY)
        set(shown FALSE)
        if(entry IN_LIST ARG_ONLY)
          set(shown TRUE)
        endif()
      else()
        set(shown TRUE)
        if("${entry}/" IN_LIST ARG_EXCLUDE OR entry IN_LIST ARG_EXCLUDE)
          set(shown FALSE)
        endif()
      endif()
      if(shown)
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${entry} ${view}/${entry} SYMBOLIC)
      endif()
    endforeach()
  else()
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${view} SYMBOLIC)
  endif()

  if(sources)
    add_library(vpc_${name} STATIC ${sources})
    target_include_directories(vpc_${name} PUBLIC ${include_dir})
    target_link_libraries(vpc_${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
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
