# glimmerane_check_layers(ROOTS <include roots>...)
# Writes which layer each of our files belongs to and which layers each layer may include, and
# adds a step that every layer waits for: it fails the build when a file includes a header of a
# layer that its own layer does not link. The layers are the targets gathered in the global
# property GLIMMERANE_CHECKED_TARGETS; what a layer may include follows from its links.

set(_glimmerane_check_script ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)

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
    cmake_parse_arguments(PARSE_ARGV 0 ARG "" "" "ROOTS")
    get_property(layers GLOBAL PROPERTY GLIMMERANE_CHECKED_TARGETS)
    set(rules "# Written by the build: the layer of each file and what each layer may include.\n")
    string(APPEND rules "set(ROOTS \"${ARG_ROOTS}\")\n")
    set(all_sources)
    foreach(layer IN LISTS layers)
        _glimmerane_reachable_layers(${layer} "${layers}" allowed)
        string(APPEND rules "set(ALLOWED_${layer} \"${allowed}\")\n")
        get_target_property(sources ${layer} SOURCES)
        get_target_property(source_dir ${layer} SOURCE_DIR)
        foreach(source IN LISTS sources)
            if(NOT source MATCHES "\\.(h|cpp)$")
                continue()
            endif()
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
            string(APPEND rules "list(APPEND FILES \"${path}\")\nlist(APPEND FILE_LAYERS ${layer})\n")
            list(APPEND all_sources ${path})
        endforeach()
    endforeach()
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
