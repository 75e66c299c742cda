# vpc_dos_executable(NAME SOURCES file… [STACK bytes] [INCLUDES dir…] [LIBRARIES lib…])
# builds ${VPC_DOS_OUTPUT_DIR}/NAME.EXE from C++ and assembler sources with the runtime:
# linked by ld.lld with runtime/dos.ld (--gc-sections, a link map beside it, NAME.map), then
# written as MZ by mzwrite, which prints the sizes. STACK defaults to 8 KB. Every executable
# carries its signature (machine/program_signature.h) at the start of its data group, by which
# vornapc knows its own programs: NAME is the name it knows them by.
add_library(vpc_dos_runtime STATIC
  ${CMAKE_CURRENT_LIST_DIR}/runtime/start.S
  ${CMAKE_CURRENT_LIST_DIR}/runtime/libc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime/services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime/heap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime/strings.cpp)
target_include_directories(vpc_dos_runtime PUBLIC ${VPC_SOURCE_DIR})

set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_LINKER> -m elf_i386 --gc-sections --no-check-sections <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")

set_property(GLOBAL PROPERTY VPC_DOS_EXECUTABLES "")

function(vpc_dos_executable name)
  cmake_parse_arguments(ARG "" "STACK" "SOURCES;INCLUDES;LIBRARIES" ${ARGN})
  if(NOT ARG_STACK)
    set(ARG_STACK 8192)
  endif()
  set(target dos_${name})
  set(elf ${CMAKE_CURRENT_BINARY_DIR}/${name}.elf)
  set(signature ${CMAKE_CURRENT_BINARY_DIR}/${name}.signature.cpp)
  file(GENERATE OUTPUT ${signature} CONTENT
"// The signature by which vornapc knows ${name}.EXE; written by dos/executable.cmake.
#include \"machine/program_signature.h\"
[[gnu::used, gnu::section(\".rodata.signature\")]] constexpr machine::ProgramSignature
    kSignature = machine::programSignature(\"${name}\");
")
  add_executable(${target} ${ARG_SOURCES} ${signature})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name}.elf SUFFIX ""
                        LINK_DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/runtime/dos.ld)
  target_include_directories(${target} PRIVATE ${ARG_INCLUDES})
  # The runtime's start-up is an object of the executable, so --gc-sections never drops it.
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES} vpc_dos_runtime)
  target_link_options(${target} PRIVATE -T ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/runtime/dos.ld
                      --defsym=__stack_size=${ARG_STACK}
                      -Map=${VPC_DOS_OUTPUT_DIR}/${name}.map)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${VPC_MZWRITE} ${elf} ${VPC_DOS_OUTPUT_DIR}/${name}.EXE ${VPC_DOS_OUTPUT_DIR}/${name}.size
    BYPRODUCTS ${VPC_DOS_OUTPUT_DIR}/${name}.EXE ${VPC_DOS_OUTPUT_DIR}/${name}.size
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY VPC_DOS_EXECUTABLES ${name})
endfunction()
