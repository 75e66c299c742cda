if(NOT CMAKE_CROSSCOMPILING)
  add_executable(psf2cpp ${CMAKE_CURRENT_LIST_DIR}/psf2cpp.cpp)
  find_package(ZLIB REQUIRED)
  target_link_libraries(psf2cpp PRIVATE ZLIB::ZLIB)
endif()
# The cp866 console fonts come from Debian's console-cyrillic package (GPL); the VGA-like
# fonts with Unicode tables from console-setup-linux.
set(VPC_CONSOLE_FONT_DIR /usr/share/console-cyrillic CACHE PATH "Where the cp866 PSF fonts are")
set(VPC_CONSOLE_SETUP_FONT_DIR /usr/share/consolefonts
    CACHE PATH "Where console-setup's PSF fonts are")
function(vpc_psf_table psf out ns name)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND psf2cpp ${psf} ${out} ${ns} ${name}
    DEPENDS psf2cpp ${psf} VERBATIM)
endfunction()
# The glyphs of a font with a Unicode table, by character.
function(vpc_psf_unicode_table psf out ns name)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND psf2cpp --unicode ${psf} ${out} ${ns} ${name}
    DEPENDS psf2cpp ${psf} VERBATIM)
endfunction()
