# glimmerane_check_layers()
# Every target defined in the calling folder and the folders below is a layer of its own: the
# program's libraries, the program, each test helper library, test and benchmark. Writes the
# layers each of our files belongs to (a helper header may be listed by several tests) and which
# layers each layer may include; what a layer may include follows from its links. Then the build
# checks what the compiler really read: each compile keeps the project's files its dependency
# file names, and one step a layer, once the layer's objects are compiled, fails when one of them,
# or one of the layer's headers read alone, reached a file of a layer it does not link. Everything
# that links the layer or a layer above it waits for that step.
set(_glimmerane_check_script ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)

# All targets but custom ones, defined in `dir` and the folders below it.
function(_glimmerane_targets_below dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    set(found)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type STREQUAL "UTILITY")
            list(APPEND found ${target})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        _glimmerane_targets_below(${subdir} below)
        list(APPEND found ${below})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# All layers that `target` links, directly or through other layers, and itself.
function(_glimmerane_reachable_layers target layers out)
    set(seen ${target})
    set(todo ${target})
    while(todo)
        list(POP_FRONT todo current)
        get_target_property(links ${current} LINK_LIBRARIES)
        get_target_property(interface_links ${current} INTERFACE_LINK_LIBRARIES)
        foreach(link IN LISTS links interface_links)
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
            if(link IN_LIST layers AND NOT link IN_LIST seen)
                list(APPEND seen ${link})
                list(APPEND todo ${link})
            endif()
        endforeach()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(glimmerane_check_layers)
    # The check reads make-style dependency files (GCC, Clang) and its steps are ordered by Ninja.
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" OR CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC"
            OR NOT CMAKE_GENERATOR STREQUAL "Ninja" OR NOT CMAKE_HOST_UNIX)
        message(STATUS "Layer check: off for ${CMAKE_CXX_COMPILER_ID} with ${CMAKE_GENERATOR}")
        return()
    endif()
    _glimmerane_targets_below(${CMAKE_CURRENT_SOURCE_DIR} layers)
    set(rules "# Written by the build: the layers of each file and what each layer may include.\n")
    string(APPEND rules "set(SOURCE_ROOT \"${CMAKE_SOURCE_DIR}\")\nset(BUILD_ROOT \"${CMAKE_BINARY_DIR}\")\n")
    set(compiled)
    foreach(layer IN LISTS layers)
        _glimmerane_reachable_layers(${layer} "${layers}" allowed_${layer})
        string(APPEND rules "set(ALLOWED_${layer} \"${allowed_${layer}}\")\n")
        get_target_property(sources ${layer} SOURCES)
        get_target_property(source_dir ${layer} SOURCE_DIR)
        set(headers_${layer})
        foreach(source IN LISTS sources)
            if(NOT source MATCHES "\\.(h|hpp|cpp)$")
                continue()
            endif()
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
            string(APPEND rules "list(APPEND \"LAYERS_${path}\" ${layer})\n")
            if(path MATCHES "\\.(h|hpp)$")
                list(APPEND headers_${layer} ${path})
            endif()
        endforeach()
        get_target_property(type ${layer} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            list(APPEND compiled ${layer})
        endif()
    endforeach()
    # Rewritten only when it changes: every layer's step runs again when it does.
    set(rules_file ${CMAKE_CURRENT_BINARY_DIR}/layer_rules.cmake)
    file(WRITE ${rules_file}.new "${rules}")
    file(COPY_FILE ${rules_file}.new ${rules_file} ONLY_IF_DIFFERENT)

    set(stamps)
    foreach(layer IN LISTS compiled)
        set(state ${CMAKE_CURRENT_BINARY_DIR}/layers/${layer})
        file(MAKE_DIRECTORY ${state})
        # The compile runs as before; when it succeeds, its dependency file is recorded.
        get_target_property(launcher ${layer} CXX_COMPILER_LAUNCHER)
        if(NOT launcher)
            set(launcher)
        endif()
        set_property(TARGET ${layer} PROPERTY CXX_COMPILER_LAUNCHER
            sh -c "c=$1 s=$2 src=$3 bin=$4 && shift 4 && \"$@\" && exec \"$c\" -DMODE=record \"-DSOURCE_ROOT=$src\" \"-DBUILD_ROOT=$bin\" -P \"$s\" -- \"$@\""
            sh ${CMAKE_COMMAND} ${_glimmerane_check_script} ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
            ${launcher})
        set(stamp ${state}/checked)
        # Written once: what waits for it never relinks because the check ran again.
        set(verdict ${state}/verdict)
        add_custom_command(OUTPUT ${stamp} BYPRODUCTS ${verdict}
            COMMAND ${CMAKE_COMMAND} -DMODE=check -DRULES=${rules_file} -DLAYER=${layer}
                "-DOBJECTS=$<TARGET_OBJECTS:${layer}>" "-DHEADERS=${headers_${layer}}" -DSTATE=${state}
                -DSTAMP=${stamp} -DVERDICT=${verdict} -DDEPFILE=${state}/checked.d
                -P ${_glimmerane_check_script}
            DEPENDS "$<TARGET_OBJECTS:${layer}>" ${headers_${layer}} ${rules_file} ${_glimmerane_check_script}
            DEPFILE ${state}/checked.d
            COMMENT "Checking what ${layer} read against the layers it links"
            VERBATIM)
        list(APPEND stamps ${stamp})
    endforeach()
    add_custom_target(glimmerane_layer_check ALL DEPENDS ${stamps})
    # A static library is not linked alone: what links it waits for its check as for its own.
    foreach(layer IN LISTS compiled)
        get_target_property(type ${layer} TYPE)
        if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
            foreach(reached IN LISTS allowed_${layer})
                if(reached IN_LIST compiled)
                    set_property(TARGET ${layer} APPEND PROPERTY LINK_DEPENDS
                        ${CMAKE_CURRENT_BINARY_DIR}/layers/${reached}/verdict)
                endif()
            endforeach()
        endif()
    endforeach()
endfunction()
