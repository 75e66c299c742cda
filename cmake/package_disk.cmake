# The package disk (drive A:, build/disk): the package's programs, README.TXT and GO.BAT. With
# the DOS target the programs are its executables, byte for byte, and the package floppy
# build/dos/VORNA.IMG holds the same six files; without it (-DVPC_DOS=OFF, no clang) they are
# image files that name vornapc's built-in programs, and there is no floppy.
set(readme ${CMAKE_SOURCE_DIR}/tools/mkdisk.readme.txt)
set(disk_stamp ${CMAKE_BINARY_DIR}/disk.stamp)
set(disk_files)
foreach(file VORNA.EXE SETVORNA.EXE INSTALL.EXE DEMO.EXE GO.BAT README.TXT)
  list(APPEND disk_files ${VPC_PACKAGE_DISK_DIR}/${file})
endforeach()
if(VPC_DOS_BUILT)
  # The DOS sub-build runs on every build; mkdisk then rewrites only the files that changed.
  add_custom_target(package_disk
    COMMAND mkdisk ${VPC_PACKAGE_DISK_DIR} ${readme} ${VPC_DOS_OUTPUT_DIR}
    BYPRODUCTS ${disk_files}
    DEPENDS mkdisk ${readme}
    COMMENT "Writing the package disk" VERBATIM)
  add_dependencies(package_disk dos_target)
else()
  add_custom_command(OUTPUT ${disk_stamp}
    COMMAND mkdisk ${VPC_PACKAGE_DISK_DIR} ${readme}
    COMMAND ${CMAKE_COMMAND} -E touch ${disk_stamp}
    DEPENDS mkdisk ${readme}
    COMMENT "Writing the package disk" VERBATIM)
  add_custom_target(package_disk DEPENDS ${disk_stamp})
endif()

if(VPC_DOS_BUILT)
  find_program(VPC_MFORMAT mformat)
  find_program(VPC_MCOPY mcopy)
  if(VPC_MFORMAT AND VPC_MCOPY)
    set(floppy ${VPC_DOS_OUTPUT_DIR}/VORNA.IMG)
    add_custom_command(OUTPUT ${floppy}
      COMMAND ${CMAKE_COMMAND} -DMFORMAT=${VPC_MFORMAT} -DMCOPY=${VPC_MCOPY} -DIMAGE=${floppy}
              "-DFILES=${disk_files}" -P ${CMAKE_SOURCE_DIR}/cmake/write_floppy.cmake
      DEPENDS ${disk_files} ${CMAKE_SOURCE_DIR}/cmake/write_floppy.cmake
      COMMENT "Writing the package floppy ${floppy}" VERBATIM)
    add_custom_target(package_floppy ALL DEPENDS ${floppy})
    add_dependencies(package_floppy package_disk)
  else()
    message(STATUS "The package floppy left out: mtools not found (./setup.sh installs it)")
  endif()
endif()
