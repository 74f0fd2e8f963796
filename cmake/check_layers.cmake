# The layer check, in two steps, both on what the compiler really read (its dependency files),
# so that no shape of an include can slip by: a comment or a line break inside the directive, a
# name given by a macro, an absolute path.
#
# cmake -DMODE=record -DSOURCE_ROOT=<dir> -DBUILD_ROOT=<dir> -P check_layers.cmake -- <compile>
#   Run after each compile of one of our objects: keeps, beside the object, the files of the
#   project its compile read (from the compile's -MF file) and the compile command.
# cmake -DMODE=check -DRULES=<layer_rules.cmake> -DLAYER=<target> -DOBJECTS=<objects>
#       -DHEADERS=<headers> -DSTATE=<dir> -DSTAMP=<file> -DVERDICT=<file> -DDEPFILE=<file>
#       -P check_layers.cmake
#   Run once the target's objects are compiled, before anything links them: fails when one of
#   its files read a file of a layer the target does not link. Its headers are read by the
#   preprocessor alone, with the target's own compile flags, so that one no source includes is
#   checked too.
cmake_minimum_required(VERSION 3.25)

# The files of the project in the dependency file `path`, absolute and normalized, and the first
# name it lists (the compiled file) in `first`. Relative names are relative to `base`, the
# compiler's working folder.
function(_layers_read_depfile path base out first)
    file(READ "${path}" text)
    string(REPLACE "\\\n" " " text "${text}")
    # A space inside a name is escaped; no name of ours holds this placeholder.
    string(REPLACE "\\ " "<space>" text "${text}")
    # Everything up to the first ": " names the object, not what it read.
    string(FIND "${text}" ": " colon)
    math(EXPR colon "${colon} + 2")
    string(SUBSTRING "${text}" ${colon} -1 text)
    string(REGEX MATCHALL "[^ \t\r\n]+" names "${text}")
    list(GET names 0 compiled)
    string(REPLACE "<space>" " " compiled "${compiled}")
    cmake_path(ABSOLUTE_PATH compiled BASE_DIRECTORY "${base}" NORMALIZE)
    set(${first} "${compiled}" PARENT_SCOPE)
    # Most names are system and Qt headers: drop them before the slower path work.
    list(FILTER names INCLUDE REGEX "^(${_root_pattern}|[^/])")
    set(read "")
    foreach(name IN LISTS names)
        string(REPLACE "<space>" " " name "${name}")
        cmake_path(ABSOLUTE_PATH name BASE_DIRECTORY "${base}" NORMALIZE)
        string(FIND "${name}" "${SOURCE_ROOT}/" in_source)
        string(FIND "${name}" "${BUILD_ROOT}/" in_build)
        if((in_source EQUAL 0 OR in_build EQUAL 0) AND EXISTS "${name}")
            list(APPEND read "${name}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES read)
    set(${out} "${read}" PARENT_SCOPE)
endfunction()

# Writes a record, read back by include(): the file compiled, the command and what it read.
function(_layers_write_record path source command read)
    set(text "set(record_source [==[${source}]==])\n")
    string(APPEND text "set(record_command [==[${command}]==])\n")
    string(APPEND text "set(record_read [==[${read}]==])\n")
    # Written aside and renamed, so that a check never sees half of it.
    file(WRITE "${path}.new" "${text}")
    file(RENAME "${path}.new" "${path}")
endfunction()

function(_layers_root_pattern out)
    set(pattern "")
    foreach(root IN ITEMS "${SOURCE_ROOT}" "${BUILD_ROOT}")
        string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" root "${root}")
        list(APPEND pattern "${root}/")
    endforeach()
    list(JOIN pattern "|" pattern)
    set(${out} "${pattern}" PARENT_SCOPE)
endfunction()

# The argument list that follows "--" on the command line.
function(_layers_command_after_dashes out)
    set(command "")
    set(after FALSE)
    math(EXPR last "${CMAKE_ARGC} - 1")
    foreach(i RANGE ${last})
        if(after)
            list(APPEND command "${CMAKE_ARGV${i}}")
        elseif(CMAKE_ARGV${i} STREQUAL "--")
            set(after TRUE)
        endif()
    endforeach()
    set(${out} "${command}" PARENT_SCOPE)
endfunction()

# The compile command without its object, source and dependency-file arguments: what the
# preprocessor needs to read a header as the target's sources are read.
function(_layers_flags_of command out)
    set(flags "")
    set(skip FALSE)
    foreach(arg IN LISTS command)
        if(skip)
            set(skip FALSE)
        elseif(arg MATCHES "^-(o|c|MF|MT|MQ)$")
            set(skip TRUE)
        elseif(NOT arg MATCHES "^-(o.|MD$|MMD$|MF.|MT.|MQ.)")
            list(APPEND flags "${arg}")
        endif()
    endforeach()
    set(${out} "${flags}" PARENT_SCOPE)
endfunction()

# Our name for a file in a message: relative to the project when it lies in it.
function(_layers_shown path out)
    cmake_path(IS_PREFIX SOURCE_ROOT "${path}" in_source)
    if(in_source)
        cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${SOURCE_ROOT}")
    endif()
    set(${out} "${path}" PARENT_SCOPE)
endfunction()

# Reports each file in `read` that `file`, of LAYER, may not reach; counts them in `failures`.
macro(_layers_check_read file read)
    foreach(name IN LISTS ${read})
        set(owners "LAYERS_${name}")
        if(DEFINED ${owners})
            set(reached FALSE)
            foreach(owner IN LISTS ${owners})
                if(owner IN_LIST ALLOWED_${LAYER})
                    set(reached TRUE)
                    break()
                endif()
            endforeach()
            if(NOT reached)
                list(GET ${owners} 0 included_layer)
                _layers_shown("${name}" shown)
                message(SEND_ERROR "${file}: includes ${shown} of ${included_layer}, which ${LAYER} does not link")
                math(EXPR failures "${failures} + 1")
            endif()
        else()
            # A file of the build tree that no layer lists is generated (moc, rcc output): not ours.
            string(FIND "${name}" "${BUILD_ROOT}/" in_build)
            if(NOT in_build EQUAL 0)
                _layers_shown("${name}" shown)
                message(SEND_ERROR "${file}: includes ${shown}, which belongs to no layer")
                math(EXPR failures "${failures} + 1")
            endif()
        endif()
    endforeach()
endmacro()

if(MODE STREQUAL "record")
    _layers_command_after_dashes(command)
    set(depfile "")
    set(object "")
    set(next "")
    foreach(arg IN LISTS command)
        if(next)
            set(${next} "${arg}")
            set(next "")
        elseif(arg STREQUAL "-MF")
            set(next depfile)
        elseif(arg STREQUAL "-o")
            set(next object)
        elseif(arg MATCHES "^-MF(.+)$")
            set(depfile "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    if(depfile STREQUAL "" OR object STREQUAL "")
        message(FATAL_ERROR "The layer check needs the compile's -o and -MF files: ${command}")
    endif()
    _layers_root_pattern(_root_pattern)
    # The compiler runs in this folder: relative names in its dependency file start here.
    set(base "${CMAKE_CURRENT_SOURCE_DIR}")
    _layers_read_depfile("${depfile}" "${base}" read source)
    _layers_write_record("${object}.layers" "${source}" "${command}" "${read}")
    return()
endif()

if(NOT MODE STREQUAL "check")
    message(FATAL_ERROR "MODE is record or check")
endif()

include(${RULES})
_layers_root_pattern(_root_pattern)
set(failures 0)

# Each object's record, kept by its compile.
set(flags "")
foreach(object IN LISTS OBJECTS)
    set(record "${object}.layers")
    if(NOT EXISTS "${record}")
        # Compiled without the check's step: compiled again at the next build, and checked then.
        file(REMOVE "${object}")
        message(SEND_ERROR "${object}: compiled without a record of what it read; build again")
        math(EXPR failures "${failures} + 1")
        continue()
    endif()
    include("${record}")
    _layers_check_read("${record_source}" record_read)
    # A source of the target's own, not a generated one, gives the flags its headers are read with.
    if(flags STREQUAL "" OR DEFINED "LAYERS_${record_source}")
        _layers_flags_of("${record_command}" flags)
    endif()
endforeach()

# Each header, read alone through a one-line source; read again only when it or a file it read
# changed, or the flags did.
set(all_read "")
if(flags STREQUAL "" AND NOT HEADERS STREQUAL "" AND failures EQUAL 0)
    message(FATAL_ERROR "${LAYER} compiles no source to read its headers with")
endif()
if(flags STREQUAL "")
    set(HEADERS "")
endif()
foreach(header IN LISTS HEADERS)
    _layers_shown("${header}" id)
    string(MAKE_C_IDENTIFIER "${id}" id)
    set(record "${STATE}/${id}.layers")
    set(fresh FALSE)
    if(EXISTS "${record}")
        include("${record}")
        if(record_command STREQUAL flags)
            set(fresh TRUE)
            foreach(name IN LISTS record_read ITEMS "${header}")
                if(NOT EXISTS "${name}" OR "${name}" IS_NEWER_THAN "${record}")
                    set(fresh FALSE)
                    break()
                endif()
            endforeach()
        endif()
    endif()
    if(NOT fresh)
        set(stub "${STATE}/${id}.cpp")
        file(WRITE "${stub}" "#include \"${header}\"\n")
        # -MG: a header that is generated later (a moc output) is listed, not an error.
        execute_process(COMMAND ${flags} -M -MG -MF "${stub}.d" "${stub}"
            WORKING_DIRECTORY "${BUILD_ROOT}"
            RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT status EQUAL 0)
            message(SEND_ERROR "${header}: the preprocessor cannot read it alone:\n${output}")
            math(EXPR failures "${failures} + 1")
            continue()
        endif()
        _layers_read_depfile("${stub}.d" "${BUILD_ROOT}" record_read compiled)
        list(REMOVE_ITEM record_read "${compiled}")
        _layers_write_record("${record}" "${header}" "${flags}" "${record_read}")
    endif()
    _layers_check_read("${header}" record_read)
    list(APPEND all_read ${record_read})
endforeach()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} include(s) reach outside their layer")
endif()

# The build reads the headers' files from here, to run this check again when one changes. Never
# empty: the build takes an empty one for a missing one, and runs the check every time.
list(APPEND all_read "${RULES}")
list(REMOVE_DUPLICATES all_read)
list(TRANSFORM all_read REPLACE " " "\\\\ ")
list(JOIN all_read " \\\n  " deps)
file(WRITE "${DEPFILE}" "${STAMP}: ${deps}\n")
# What links the target waits for the verdict; written once, so that it never relinks for it.
if(NOT EXISTS "${VERDICT}")
    file(WRITE "${VERDICT}" "checked\n")
endif()
file(TOUCH "${STAMP}")
