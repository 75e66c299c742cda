# The three font blocks, generated from their text art in data/fonts/.
set(vpc_fonts_dir ${CMAKE_BINARY_DIR}/generated/data)
function(vpc_font_block source function)
  set(out ${vpc_fonts_dir}/${function}.cpp)
  set(art ${CMAKE_CURRENT_SOURCE_DIR}/fonts/${source})
  # The installer's font starts from the large font's art.
  set(bases ${CMAKE_CURRENT_SOURCE_DIR}/fonts/large.txt)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${vpc_fonts_dir}
    COMMAND fontgen block ${art} ${out} ${function}
    DEPENDS fontgen ${art} ${bases} VERBATIM)
  list(APPEND vpc_data_generated ${out})
  set(vpc_data_generated ${vpc_data_generated} PARENT_SCOPE)
endfunction()
vpc_font_block(large.txt largeFontBlock)
vpc_font_block(small.txt smallFontBlock)
vpc_font_block(install_large.txt installLargeFontBlock)

# `cmake --build . --target font_specimens` redraws docs/fonts/*.png: every glyph and a few
# lines, at three times the size, in the slot tables the programs draw them with.
set(vpc_specimen_dir ${CMAKE_SOURCE_DIR}/docs/fonts)
set(vpc_menu_slots 00E8BEBCE96B6B6B6B6B6B6B6B6B6B6B)
set(vpc_highlight_slots 00E8DF4543191A1A1B1C1D9EDF5A4242)
set(vpc_note_slots 00F0DFDFDE1E1D1C1C22002D00000000)
set(vpc_install_slots 00E87F6E6C7A7B7C7D7EBAE9EAEBECED)
set(vpc_install_highlight_slots 00E87F9C1A7A7B7C7D7EBAE9EAEBECED)
add_custom_target(font_specimens
  COMMAND ${CMAKE_COMMAND} -E make_directory ${vpc_specimen_dir}
  COMMAND fontgen specimen ${CMAKE_CURRENT_SOURCE_DIR}/fonts/large.txt
          ${vpc_specimen_dir}/large.png --scale 3
          --slots ${vpc_menu_slots} --slots ${vpc_highlight_slots}
  COMMAND fontgen specimen ${CMAKE_CURRENT_SOURCE_DIR}/fonts/small.txt
          ${vpc_specimen_dir}/small.png --scale 3 --slots ${vpc_note_slots}
  COMMAND fontgen specimen ${CMAKE_CURRENT_SOURCE_DIR}/fonts/install_large.txt
          ${vpc_specimen_dir}/install_large.png --scale 3
          --slots ${vpc_install_slots} --slots ${vpc_install_highlight_slots}
  DEPENDS fontgen VERBATIM)
