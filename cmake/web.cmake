# The web build: vornex compiled with emscripten (emcmake, see scripts/build-web) into a static
# site: the project's page (web/page/), vornex.js and vornex.wasm, and the demo disc as a preloaded
# data package.
#
# The web build leaves out what a browser page cannot use: libraries a layer names after
# NATIVE_USES, and any source file name.cpp that has a name_web.cpp beside it, which takes its
# place. Outside the web build the _web.cpp files are left out.

# vornex_web_sources(VAR): applies that rule to the source list in VAR.
function(vornex_web_sources var)
    set(sources ${${var}})
    set(web_sources ${sources})
    list(FILTER web_sources INCLUDE REGEX "_web\\.cpp$")
    list(FILTER sources EXCLUDE REGEX "_web\\.cpp$")
    if(EMSCRIPTEN)
        foreach(web ${web_sources})
            string(REGEX REPLACE "_web\\.cpp$" ".cpp" replaced ${web})
            list(REMOVE_ITEM sources ${replaced})
        endforeach()
        list(APPEND sources ${web_sources})
    endif()
    set(${var} ${sources} PARENT_SCOPE)
endfunction()

if(NOT EMSCRIPTEN)
    function(vornex_web_site)
    endfunction()
    return()
endif()

set(VORNEX_WEB_DISC "" CACHE PATH
    "The demo disc to preload, as a native build of tools/demodisc writes it")
set(VORNEX_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the site is written")

# vornex_web_site(): the vornex target of a web build writes the site.
function(vornex_web_site)
    if(NOT VORNEX_WEB_DISC OR NOT EXISTS ${VORNEX_WEB_DISC}/STARTSHOT)
        message(FATAL_ERROR "The web build needs VORNEX_WEB_DISC: a demo disc written by a "
                            "native build of tools/demodisc (see scripts/build-web)")
    endif()
    set(web ${CMAKE_SOURCE_DIR}/web/page)
    set(sdl_functions ${CMAKE_BINARY_DIR}/web-sdl-functions.json)
    file(WRITE ${sdl_functions} "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
    set_target_properties(vornex PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VORNEX_WEB_SITE}
                                            SUFFIX .js)
    target_link_options(vornex PRIVATE
        # The window loop keeps its shape: once a turn it awaits the browser's next animation
        # frame (app/host_web.cpp). Its calls down to that wait are direct calls, so indirect
        # calls are left uninstrumented, which keeps the code small.
        -sASYNCIFY
        -sASYNCIFY_IGNORE_INDIRECT
        -sALLOW_MEMORY_GROWTH
        -sENVIRONMENT=web
        # The page writes a chosen folder into the file system and calls vornex_web_*
        # (app/host_web.cpp).
        -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,allocateUTF8
        -sEXPORTED_FUNCTIONS=_main,_malloc,_free
        # What SDL's own JavaScript calls (emscripten's SDL port adds the same): the audio
        # context resumes at the first click or key, and the audio callback is called. The
        # names start with "$", which the build tools would escape, so they come from a file.
        -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${sdl_functions}
        # The per-user directory lives in the browser's storage (web/page/pre.js).
        -lidbfs.js
        --pre-js ${web}/pre.js
        --preload-file ${VORNEX_WEB_DISC}@/data)
    set_property(TARGET vornex APPEND PROPERTY LINK_DEPENDS ${web}/pre.js
                                                            ${VORNEX_WEB_DISC}/DEMODISC.TXT)
    # The page beside them.
    foreach(file index.html page.css page.js audio.js audio-worklet.js)
        configure_file(${web}/${file} ${VORNEX_WEB_SITE}/${file} COPYONLY)
    endforeach()
    # Its icon, drawn by the icons tool built for this machine.
    add_custom_command(OUTPUT ${VORNEX_WEB_SITE}/icon.png
        COMMAND ${VORNEX_ICON_TOOL} png ${CMAKE_BINARY_DIR}/web-icon 64
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/web-icon/64x64/apps/vornex.png
                ${VORNEX_WEB_SITE}/icon.png
        DEPENDS ${VORNEX_ICON_TOOL}
        COMMENT "Drawing the page's icon"
        VERBATIM)
    add_custom_target(web_icon DEPENDS ${VORNEX_WEB_SITE}/icon.png)
    add_dependencies(vornex web_icon)
endfunction()
