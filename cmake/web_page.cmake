# The page, in build-web/site: purumochi.js and purumochi.wasm, the packaged
# files in purumochi.data (scenes, assets and the Japanese font, at the paths
# src/app/main_web.cpp reads; ICU's line-break data where ICU looks), and our
# own page beside them.
set(site ${CMAKE_BINARY_DIR}/site)

# The faces, cut to what the page draws (web/subset_fonts.py); the rest of the
# fallback face is fonts/extra.ttf beside the page, fetched when a text needs it.
set(fonts ${CMAKE_BINARY_DIR}/fonts)
file(GLOB_RECURSE texts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scenes/* ${CMAKE_SOURCE_DIR}/assets/* ${CMAKE_SOURCE_DIR}/src/*)
add_custom_command(
  OUTPUT ${fonts}/regular.otf ${fonts}/bold.otf ${fonts}/fallback.ttf ${fonts}/extra.ttf
  COMMAND ${PURUMOCHI_PYTHON3} ${CMAKE_SOURCE_DIR}/web/subset_fonts.py --regular ${PURUMOCHI_WEB_FONT_REGULAR}
          --bold ${PURUMOCHI_WEB_FONT_BOLD} --fallback ${PURUMOCHI_WEB_FONT_FALLBACK} --out ${fonts}
          ${CMAKE_SOURCE_DIR}/scenes ${CMAKE_SOURCE_DIR}/assets ${CMAKE_SOURCE_DIR}/src
  COMMAND ${CMAKE_COMMAND} -E copy ${fonts}/extra.ttf ${site}/fonts/extra.ttf
  DEPENDS ${CMAKE_SOURCE_DIR}/web/subset_fonts.py ${texts}
  COMMENT "Cutting the faces down to what the page draws"
  VERBATIM)
add_custom_target(web_fonts DEPENDS ${fonts}/regular.otf ${fonts}/bold.otf ${fonts}/fallback.ttf)
add_executable(purumochi main_web.cpp)
target_link_libraries(purumochi PRIVATE game)
set_target_properties(purumochi PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${site} SUFFIX .js)
add_dependencies(purumochi web_fonts)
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
  "SHELL:--preload-file ${fonts}/regular.otf@/fonts/regular.otf"
  "SHELL:--preload-file ${fonts}/bold.otf@/fonts/bold.otf"
  "SHELL:--preload-file ${fonts}/fallback.ttf@/fonts/fallback.ttf"
  "SHELL:--preload-file ${PURUMOCHI_WEB_PREFIX}/share/icu@/icu")
# The packaged files are read at link time: a changed scene relinks.
file(GLOB_RECURSE packaged CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scenes/* ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET purumochi APPEND PROPERTY LINK_DEPENDS ${packaged} ${CMAKE_SOURCE_DIR}/web/pre.js
             ${CMAKE_SOURCE_DIR}/web/library.js ${fonts}/regular.otf ${fonts}/bold.otf ${fonts}/fallback.ttf)

# The page's icons (manifest, touch icon, favicon), painted by the game's own
# icon painter, built for node here, as the desktop's are for the menus.
add_executable(paint_icons_node ${CMAKE_SOURCE_DIR}/tools/paint_icons.cpp)
target_link_libraries(paint_icons_node PRIVATE content)
# Compiled at once: the loader's streaming path would fetch() a file path under node.
target_link_options(paint_icons_node PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sWASM_ASYNC_COMPILATION=0)
set(icon_sizes 16 32 180 192 512)
set(icons ${CMAKE_BINARY_DIR}/icons)
set(icon_files "")
foreach(size ${icon_sizes})
  list(APPEND icon_files ${icons}/${size}x${size}/apps/purumochi.png)
endforeach()
find_program(PURUMOCHI_NODE node NO_CMAKE_FIND_ROOT_PATH REQUIRED)
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND ${PURUMOCHI_NODE} $<TARGET_FILE:paint_icons_node> ${icons} purumochi ${icon_sizes}
  DEPENDS paint_icons_node
  COMMENT "Painting the page's icons in ${icon_sizes} px"
  VERBATIM)

# What makes the page installable and start offline: the icons and the
# manifest beside it, and a service worker that names this build's files
# with their content hashes; every file also compressed as the server sends
# it (web/finish_site.mjs). Run on every build: it skips what is unchanged.
set(PURUMOCHI_WEB_SETTINGS "" CACHE FILEPATH
    "The page's settings (settings.conf beside it, the desktop's config format), e.g. the game server's backend_address")
set(settings_option "")
if(PURUMOCHI_WEB_SETTINGS)
  set(settings_option --settings ${PURUMOCHI_WEB_SETTINGS})
endif()
add_custom_target(site ALL
  COMMAND ${PURUMOCHI_NODE} ${CMAKE_SOURCE_DIR}/web/finish_site.mjs --site ${site} --icons ${icons}
          --web ${CMAKE_SOURCE_DIR}/web ${settings_option}
  DEPENDS ${icon_files} ${fonts}/extra.ttf
  COMMENT "Finishing the page: icons, manifest, service worker, compressed files"
  VERBATIM)
add_dependencies(site purumochi)
