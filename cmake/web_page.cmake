# The page, in build-web/site: purumochi.js and purumochi.wasm, the packaged
# files in purumochi.data (scenes, assets and the Japanese font, at the paths
# src/app/main_web.cpp reads; ICU's line-break data where ICU looks), and our
# own page beside them.
set(site ${CMAKE_BINARY_DIR}/site)
add_executable(purumochi main_web.cpp)
target_link_libraries(purumochi PRIVATE game)
set_target_properties(purumochi PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${site} SUFFIX .js)
set(exported _main _purumochi_drive _purumochi_query _purumochi_drive_output _purumochi_drive_errors
    _purumochi_locate _purumochi_frame_now)
list(JOIN exported "," exported)
target_link_options(purumochi PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sENVIRONMENT=web
  # The password hash alone takes 19 MiB; the heap grows as the scenes need.
  -sINITIAL_MEMORY=64MB -sALLOW_MEMORY_GROWTH=1
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXPORTED_FUNCTIONS=${exported}
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,HEAP8
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js" -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=purumochi_sdl_helpers
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/scenes@/resources/scenes"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/resources/assets"
  "SHELL:--preload-file ${PURUMOCHI_WEB_FONT_REGULAR}@/fonts/regular.otf"
  "SHELL:--preload-file ${PURUMOCHI_WEB_FONT_BOLD}@/fonts/bold.otf"
  "SHELL:--preload-file ${PURUMOCHI_WEB_FONT_FALLBACK}@/fonts/fallback.ttf"
  "SHELL:--preload-file ${PURUMOCHI_WEB_PREFIX}/share/icu@/icu")
# The packaged files are read at link time: a changed scene relinks.
file(GLOB_RECURSE packaged CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scenes/* ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET purumochi APPEND PROPERTY LINK_DEPENDS ${packaged} ${CMAKE_SOURCE_DIR}/web/pre.js
             ${CMAKE_SOURCE_DIR}/web/library.js)

configure_file(${CMAKE_SOURCE_DIR}/web/index.html ${site}/index.html COPYONLY)
