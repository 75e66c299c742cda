# The logo Image, generated from its text art.
set(vpc_logo_cpp ${CMAKE_BINARY_DIR}/generated/data/logo.cpp)
add_custom_command(OUTPUT ${vpc_logo_cpp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/data
  COMMAND logo2cpp ${CMAKE_CURRENT_SOURCE_DIR}/art/logo.txt ${vpc_logo_cpp}
  DEPENDS logo2cpp ${CMAKE_CURRENT_SOURCE_DIR}/art/logo.txt VERBATIM)
list(APPEND vpc_data_generated ${vpc_logo_cpp})
