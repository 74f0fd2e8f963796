# Configures and builds the two-layer project afresh; fails with the build's output when the
# build fails.
file(REMOVE_RECURSE ${BUILD})
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${FIXTURE} -B ${BUILD} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${COMPILER}
        -DWRONG_INCLUDE=${WRONG_INCLUDE} -DGLIMMERANE_LAYERS_MODULE=${LAYERS_MODULE}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(status EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD}
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
endif()
# One line a message, so that a pattern can match it whole.
string(REGEX REPLACE "\n +" " " output "${output}")
message("${output}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the build failed")
endif()
