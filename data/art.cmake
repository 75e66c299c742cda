# Every picture file in art/ becomes a generated source of constant Images (tools/artgen).
file(GLOB vpc_art_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/art/*.txt)
foreach(art ${vpc_art_files})
  get_filename_component(stem ${art} NAME_WE)
  set(out ${CMAKE_BINARY_DIR}/generated/data/art_${stem}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/data
    COMMAND artgen cpp ${art} ${out}
    DEPENDS artgen ${art} VERBATIM)
  list(APPEND vpc_data_generated ${out})
endforeach()

# `cmake --build . --target art_previews` draws every art file, four times the size, into
# build/art/ for a look in the palette the programs use.
set(vpc_art_previews "")
foreach(art ${vpc_art_files})
  get_filename_component(stem ${art} NAME_WE)
  list(APPEND vpc_art_previews COMMAND artgen png ${art} ${CMAKE_BINARY_DIR}/art/${stem}.png --scale 4)
endforeach()
add_custom_target(art_previews
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/art
  ${vpc_art_previews} DEPENDS artgen VERBATIM)
