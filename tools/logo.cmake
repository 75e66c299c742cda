add_executable(logo2cpp ${CMAKE_CURRENT_LIST_DIR}/logo2cpp.cpp)
