if(NOT CMAKE_CROSSCOMPILING)
  add_executable(psf2cpp ${CMAKE_CURRENT_LIST_DIR}/psf2cpp.cpp)
endif()
# The console fonts come from Debian's console-cyrillic package (cp866 order, GPL).
set(VPC_CONSOLE_FONT_DIR /usr/share/console-cyrillic CACHE PATH "Where the cp866 PSF fonts are")
function(vpc_psf_table psf out ns name)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND psf2cpp ${psf} ${out} ${ns} ${name}
    DEPENDS psf2cpp ${psf} VERBATIM)
endfunction()
