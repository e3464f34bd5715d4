# The program's version: the project's version, followed by what `git describe` says about the
# commit it is built from.
#
#   0.1.0               the commit tagged v0.1.0, with no changes
#   0.1.0+3.g1a2b3c4    three commits after that tag
#   0.1.0+g1a2b3c4      no such tag (only tags named after the project's version count)
#   ....dirty           the tracked files hold changes ("0.1.0+dirty" at the tag itself)
#
# Without git, or outside its own checkout (a source archive), it is the project's version.
# Every form is also a valid Debian version.
#
# Included, it defines vornex_version_of(). Run as a script, it writes the files the build
# takes the version from, touching each only when its text changes:
#   cmake -DSOURCE_DIR=... -DPROJECT_VERSION=... -DOUTPUT_DIR=... -P version.cmake
#   OUTPUT_DIR/version.cpp   vornex_version() for the player
#   OUTPUT_DIR/version.rc.h  the version for the Windows resources
#   OUTPUT_DIR/version.txt   the version alone

function(vornex_version_of out source_dir project_version)
    set(version ${project_version})
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source_dir} rev-parse --show-toplevel
            OUTPUT_VARIABLE top RESULT_VARIABLE status ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        file(REAL_PATH "${source_dir}" source_real)
        if(status EQUAL 0 AND EXISTS "${top}")
            file(REAL_PATH "${top}" top)
        endif()
        if(status EQUAL 0 AND top STREQUAL source_real)
            execute_process(
                COMMAND ${GIT_EXECUTABLE} -C ${source_dir} describe --tags --always --abbrev=7
                        --dirty=.dirty --match v${project_version}
                OUTPUT_VARIABLE described RESULT_VARIABLE status ERROR_QUIET
                OUTPUT_STRIP_TRAILING_WHITESPACE)
            string(REPLACE "." "\\." tag "v${project_version}")
            if(NOT status EQUAL 0)
            elseif(described MATCHES "^${tag}(\\.dirty)?$")
                if(CMAKE_MATCH_1)
                    set(version "${project_version}+dirty")
                endif()
            elseif(described MATCHES "^${tag}-([0-9]+)-g([0-9a-f]+)(\\.dirty)?$")
                set(version "${project_version}+${CMAKE_MATCH_1}.g${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
            elseif(described MATCHES "^([0-9a-f]+)(\\.dirty)?$")
                set(version "${project_version}+g${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
            endif()
        endif()
    endif()
    set(${out} ${version} PARENT_SCOPE)
endfunction()

# Writes `text` to `path` unless the file holds it already.
function(vornex_write_if_changed path text)
    if(EXISTS "${path}")
        file(READ "${path}" old)
        if(old STREQUAL text)
            return()
        endif()
    endif()
    file(WRITE "${path}" "${text}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    vornex_version_of(version "${SOURCE_DIR}" "${PROJECT_VERSION}")
    string(REGEX MATCHALL "[0-9]+" numbers "${PROJECT_VERSION}")
    list(APPEND numbers 0 0 0 0)
    list(SUBLIST numbers 0 4 numbers)
    string(REPLACE ";" "," numbers "${numbers}")
    file(MAKE_DIRECTORY "${OUTPUT_DIR}")
    vornex_write_if_changed("${OUTPUT_DIR}/version.cpp"
        "#include \"app/version.h\"\n\nconst char* vornex_version() {\n    return \"${version}\";\n}\n")
    vornex_write_if_changed("${OUTPUT_DIR}/version.rc.h"
        "#define VORNEX_VERSION_TEXT \"${version}\"\n#define VORNEX_VERSION_NUMBERS ${numbers}\n")
    vornex_write_if_changed("${OUTPUT_DIR}/version.txt" "${version}\n")
endif()
