# glimmerane_check_layers()
# Every target defined in the calling folder and the folders below is a layer of its own: the
# program's libraries, the program, each test helper library, test and benchmark. Writes the
# layers each of our files belongs to (a helper header may be listed by several tests), which
# layers each layer may include and the include roots (the layers' include folders inside the
# project), and adds a step that every layer waits for: it fails the build when a file includes a
# header of a layer that its own layer does not link. What a layer may include follows from its
# links.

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
    _glimmerane_targets_below(${CMAKE_CURRENT_SOURCE_DIR} layers)
    set(rules "# Written by the build: the layers of each file and what each layer may include.\n")
    set(roots)
    set(all_sources)
    foreach(layer IN LISTS layers)
        _glimmerane_reachable_layers(${layer} "${layers}" allowed)
        string(APPEND rules "set(ALLOWED_${layer} \"${allowed}\")\n")
        get_target_property(include_dirs ${layer} INCLUDE_DIRECTORIES)
        get_target_property(interface_include_dirs ${layer} INTERFACE_INCLUDE_DIRECTORIES)
        foreach(dir IN LISTS include_dirs interface_include_dirs)
            cmake_path(NORMAL_PATH dir)
            cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${dir}" in_source)
            cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${dir}" in_build)
            if(in_source OR in_build)
                list(APPEND roots ${dir})
            endif()
        endforeach()
        get_target_property(sources ${layer} SOURCES)
        get_target_property(source_dir ${layer} SOURCE_DIR)
        foreach(source IN LISTS sources)
            if(NOT source MATCHES "\\.(h|cpp)$")
                continue()
            endif()
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
            string(APPEND rules "list(APPEND \"LAYERS_${path}\" ${layer})\n")
            list(APPEND all_sources ${path})
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES roots)
    list(REMOVE_DUPLICATES all_sources)
    string(APPEND rules "set(ROOTS \"${roots}\")\nset(FILES \"${all_sources}\")\n")
    set(rules_file ${CMAKE_CURRENT_BINARY_DIR}/layer_rules.cmake)
    file(WRITE ${rules_file} "${rules}")

    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/layers.checked)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DRULES=${rules_file} -P ${_glimmerane_check_script}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${all_sources} ${rules_file} ${_glimmerane_check_script}
        COMMENT "Checking that every include stays within the layers its file may reach"
        VERBATIM)
    add_custom_target(glimmerane_layer_check DEPENDS ${stamp})
    foreach(layer IN LISTS layers)
        add_dependencies(${layer} glimmerane_layer_check)
    endforeach()
endfunction()
