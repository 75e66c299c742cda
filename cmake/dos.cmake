# The DOS target (dos/): a sub-build with its own toolchain (clang -m16, ld.lld), built beside
# vornapc into build/dos/ when both are found. -DVPC_DOS=OFF leaves it out.
option(VPC_DOS "Build the DOS executables (clang and ld.lld)" ON)
set(VPC_DOS_OUTPUT_DIR ${CMAKE_BINARY_DIR}/dos)
set(VPC_DOS_BUILT OFF)
if(VPC_DOS AND NOT EMSCRIPTEN AND NOT CMAKE_CROSSCOMPILING)
  find_program(VPC_DOS_CLANG NAMES clang++-14 clang++)
  find_program(VPC_DOS_LLD NAMES ld.lld-14 ld.lld)
  if(VPC_DOS_CLANG AND VPC_DOS_LLD)
    include(ExternalProject)
    file(MAKE_DIRECTORY ${VPC_DOS_OUTPUT_DIR})
    ExternalProject_Add(dos_target
      SOURCE_DIR ${CMAKE_SOURCE_DIR}/dos
      BINARY_DIR ${CMAKE_BINARY_DIR}/dos-build
      CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/dos/toolchain.cmake
                 -DCMAKE_BUILD_TYPE=MinSizeRel
                 -DVPC_DOS_CLANG=${VPC_DOS_CLANG} -DVPC_DOS_LLD=${VPC_DOS_LLD}
                 -DVPC_SOURCE_DIR=${CMAKE_SOURCE_DIR} -DVPC_DOS_OUTPUT_DIR=${VPC_DOS_OUTPUT_DIR}
                 -DVPC_MZWRITE=$<TARGET_FILE:mzwrite>
                 -DVPC_GENERATED_DIR=${CMAKE_BINARY_DIR}/generated
      INSTALL_COMMAND ""
      BUILD_ALWAYS ON
      DEPENDS mzwrite vpc_data)
    set(VPC_DOS_BUILT ON)
  else()
    message(STATUS "DOS target left out: clang++ or ld.lld not found (./setup.sh installs them)")
  endif()
endif()
