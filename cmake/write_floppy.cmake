# Writes the package floppy: a 1.44 MB FAT12 image labelled VORNA holding FILES, by mtools.
# Run by the build: cmake -DMFORMAT=… -DMCOPY=… -DIMAGE=… -DFILES=a;b;… -P write_floppy.cmake
set(partial ${IMAGE}.partial)
file(REMOVE ${partial})
# A fixed serial number, so that the same files give the same image.
execute_process(COMMAND ${MFORMAT} -i ${partial} -C -f 1440 -v VORNA -N 56524E41 ::
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "mformat could not write ${partial}")
endif()
execute_process(COMMAND ${MCOPY} -i ${partial} -m ${FILES} :: RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "mcopy could not copy the package's files into ${partial}")
endif()
file(RENAME ${partial} ${IMAGE})
