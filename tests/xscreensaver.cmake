# README's XScreenSaver steps, literally, with Debian's xscreensaver on Xvfb (skipped where it
# is not installed). It installs the build under a DESTDIR of its own.
add_test(NAME XScreenSaver.ReadmeStepsShowTheTubes
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/xscreensaver/readme_steps.sh ${CMAKE_BINARY_DIR}
                 ${CMAKE_SOURCE_DIR})
set_tests_properties(XScreenSaver.ReadmeStepsShowTheTubes PROPERTIES SKIP_RETURN_CODE 77
                     TIMEOUT 120)
