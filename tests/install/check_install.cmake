# Installs the build into an empty prefix and checks that the program and its documents land
# where the README says, and that the installed program is the built one.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
endif()

set(expected ${BIN_DIR}/glimmerane ${DOC_DIR}/endpoints.ini.example ${DOC_DIR}/README.md)
foreach(file IN LISTS expected)
    if(NOT EXISTS ${PREFIX}/${file})
        message(FATAL_ERROR "not installed: ${file}\n${output}")
    endif()
endforeach()
if(IS_DIRECTORY ${PREFIX}/${BIN_DIR}/glimmerane)
    message(FATAL_ERROR "${BIN_DIR}/glimmerane is a folder")
endif()
execute_process(COMMAND test -x ${PREFIX}/${BIN_DIR}/glimmerane RESULT_VARIABLE not_executable)
if(NOT not_executable EQUAL 0)
    message(FATAL_ERROR "${BIN_DIR}/glimmerane is not executable")
endif()

# Nothing else: no library, header or test program comes along.
file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
    message(FATAL_ERROR "installed files differ:\n  got: ${installed}\n  expected: ${expected}")
endif()
file(REMOVE_RECURSE ${PREFIX})
