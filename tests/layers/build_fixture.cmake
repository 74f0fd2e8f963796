# Copies the fixture, adds the case's file (CASE_FILE of CASE_TARGET, including INCLUDE_NAME in
# the INCLUDE_FORM below), configures and builds it afresh. With EXPECT, the build has to stop
# with that message of the check; without, it has to build. With AGAIN, the file first includes a
# header every target may reach and the tree is built, then it takes the case's include and is
# built twice, then it is put back and built: the check has to follow each change.
file(REMOVE_RECURSE ${BUILD})
file(COPY ${FIXTURE}/ DESTINATION ${BUILD}/source)
# Each form is one the compiler reads as an include of INCLUDE_NAME.
if(INCLUDE_FORM STREQUAL "quoted")
    set(directive "#include \"${INCLUDE_NAME}\"")
elseif(INCLUDE_FORM STREQUAL "angle")
    set(directive "#include <${INCLUDE_NAME}>")
elseif(INCLUDE_FORM STREQUAL "comment")
    set(directive "#include/**/\"${INCLUDE_NAME}\"")
elseif(INCLUDE_FORM STREQUAL "macro")
    set(directive "#define CASE_HEADER \"${INCLUDE_NAME}\"\n#include CASE_HEADER")
elseif(INCLUDE_FORM STREQUAL "continued")
    set(directive "#include \\\n    \"${INCLUDE_NAME}\"")
elseif(INCLUDE_FORM STREQUAL "absolute")
    set(directive "#include \"${BUILD}/source/${INCLUDE_NAME}\"")
else()
    message(FATAL_ERROR "unknown INCLUDE_FORM ${INCLUDE_FORM}")
endif()
set(allowed "#include \"low/low.h\"\n")

function(build_and_expect expect)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD}/build
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    # One line a message, so that it can be found whole.
    string(REGEX REPLACE "\n +" " " output "${output}")
    message("${output}")
    if(expect)
        string(FIND "${output}" "${expect}" at)
        if(status EQUAL 0 OR at EQUAL -1)
            message(FATAL_ERROR "the build did not stop with: ${expect}")
        endif()
    elseif(NOT status EQUAL 0 OR output MATCHES "does not link|belongs to no layer")
        message(FATAL_ERROR "the build failed")
    endif()
endfunction()

if(AGAIN)
    file(WRITE ${BUILD}/source/${CASE_FILE} "${allowed}")
else()
    file(WRITE ${BUILD}/source/${CASE_FILE} "${directive}\n")
endif()
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${BUILD}/source -B ${BUILD}/build -G ${GENERATOR}
        -DCMAKE_CXX_COMPILER=${COMPILER} -DGLIMMERANE_LAYERS_MODULE=${LAYERS_MODULE}
        -DCASE_TARGET=${CASE_TARGET} -DCASE_FILE=${CASE_FILE}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the fixture did not configure:\n${output}")
endif()
if(AGAIN)
    build_and_expect("")
    file(WRITE ${BUILD}/source/${CASE_FILE} "${directive}\n")
    build_and_expect("${EXPECT}")
    build_and_expect("${EXPECT}")
    file(WRITE ${BUILD}/source/${CASE_FILE} "${allowed}")
    build_and_expect("")
else()
    build_and_expect("${EXPECT}")
endif()
