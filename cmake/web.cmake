# The browser build: emscripten, WebGL 2, the libraries that scripts/web built
# from Debian's sources into PURUMOCHI_WEB_PREFIX. Included instead of the
# desktop's library lookups when the toolchain is emscripten.
set(PURUMOCHI_WEB_PREFIX "$ENV{HOME}/.cache/purumochi-web/prefix" CACHE PATH
    "Where scripts/web installed the libraries built for the browser")
if(NOT EXISTS "${PURUMOCHI_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "no browser libraries in ${PURUMOCHI_WEB_PREFIX}: build them with scripts/web deps")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${PURUMOCHI_WEB_PREFIX}")
list(PREPEND CMAKE_PREFIX_PATH "${PURUMOCHI_WEB_PREFIX}")
set(ENV{PKG_CONFIG_LIBDIR} "${PURUMOCHI_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The game throws and catches (bad files, bad stores); emscripten's default
# turns every throw into an abort.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/web_include)
# The prefix stands where /usr/include stands for the desktop build: header-only
# libraries are found from every folder.
include_directories(SYSTEM ${PURUMOCHI_WEB_PREFIX}/include)
add_compile_options("SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/web_include/web_compat.h")
add_link_options(-fexceptions)

# The engine's worker threads become plain calls on the one thread a page
# has, so the page needs no cross-origin isolation.
set(THREADS_PREFER_PTHREAD_FLAG OFF)

find_package(SQLite3 REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(Freetype REQUIRED)
find_package(nlohmann_json 3 REQUIRED CONFIG)
find_package(PkgConfig REQUIRED)
if(NOT TARGET SDL2_ttf::SDL2_ttf)
  add_library(SDL2_ttf::SDL2_ttf INTERFACE IMPORTED)
  set_target_properties(SDL2_ttf::SDL2_ttf PROPERTIES INTERFACE_LINK_LIBRARIES SDL2_ttf::SDL2_ttf-static)
endif()
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc)
add_library(PkgConfig::STB STATIC IMPORTED)
set_target_properties(PkgConfig::STB PROPERTIES
  IMPORTED_LOCATION "${PURUMOCHI_WEB_PREFIX}/lib/libstb.a"
  INTERFACE_INCLUDE_DIRECTORIES "${PURUMOCHI_WEB_PREFIX}/include/stb")

# The faces the page carries: the ones the desktop's fontconfig lookup picks
# (fonts-mplus, and IPA Gothic for what M PLUS lacks), so that texts break
# and fit as they do there.
find_file(PURUMOCHI_WEB_FONT_REGULAR Mplus1-Medium.otf PATHS /usr/share/fonts/opentype/mplus
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_file(PURUMOCHI_WEB_FONT_BOLD Mplus1-ExtraBold.otf PATHS /usr/share/fonts/opentype/mplus
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_file(PURUMOCHI_WEB_FONT_FALLBACK ipag.ttf PATHS /usr/share/fonts/opentype/ipafont-gothic
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# Debian's python, where python3-fonttools cuts the faces down (web/subset_fonts.py).
find_program(PURUMOCHI_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
