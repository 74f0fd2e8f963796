# Copies the fixture, adds the case's file (CASE_FILE of CASE_TARGET, including INCLUDE_NAME in
# the INCLUDE_FORM "quoted" or "angle"), configures and builds it afresh. With EXPECT, the build
# has to stop with that message of the check; without, it has to build.
file(REMOVE_RECURSE ${BUILD})
file(COPY ${FIXTURE}/ DESTINATION ${BUILD}/source)
if(INCLUDE_FORM STREQUAL "quoted")
    file(WRITE ${BUILD}/source/${CASE_FILE} "#include \"${INCLUDE_NAME}\"\n")
else()
    file(WRITE ${BUILD}/source/${CASE_FILE} "#include <${INCLUDE_NAME}>\n")
endif()
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${BUILD}/source -B ${BUILD}/build -G ${GENERATOR}
        -DCMAKE_CXX_COMPILER=${COMPILER} -DGLIMMERANE_LAYERS_MODULE=${LAYERS_MODULE}
        -DCASE_TARGET=${CASE_TARGET} -DCASE_FILE=${CASE_FILE}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(status EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD}/build
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
endif()
# One line a message, so that it can be found whole.
string(REGEX REPLACE "\n +" " " output "${output}")
message("${output}")
if(EXPECT)
    string(FIND "${output}" "${EXPECT}" at)
    if(status EQUAL 0 OR at EQUAL -1)
        message(FATAL_ERROR "the build did not stop with: ${EXPECT}")
    endif()
elseif(NOT status EQUAL 0 OR output MATCHES "does not link|belongs to no layer")
    message(FATAL_ERROR "the build failed")
endif()
