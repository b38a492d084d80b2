# Fails when a third-party header is included outside the folder that wraps
# its library, or when an engine folder includes the game's content or code:
# the game registers its pictures and sounds with the engine, never the other
# way round. Run as: cmake -DSRC=<repo>/src -P layout_check.cmake
set(rules
  "SDL|render audio"
  "GL/|render"
  "btBullet|physics"
  "Bullet|physics"
  "sqlite3\\.h|storage"
  "curl/|device"
  "sodium|backends server"
  "libpq|server"
  "postgresql/|server"
  "httplib|server"
  "openssl/|server"
  "ft2build|render"
  "fontconfig/|render"
  "stb_|render"
  "webp/|render"
  "CLI/|app"
  "unicode/|render server"
  "libnotify/|device"
  "glib|device"
  "alsa/|audio")
set(engine_folders engine storage physics render audio ui device backends)
set(game_folders content data machine lobby services app)
file(GLOB_RECURSE files ${SRC}/*.h ${SRC}/*.cpp)
set(failures "")
foreach(f ${files})
  file(RELATIVE_PATH rel ${SRC} ${f})
  string(REGEX MATCH "^[^/]+" folder "${rel}")
  list(FIND engine_folders "${folder}" engine_file)
  if(NOT engine_file EQUAL -1)
    file(STRINGS ${f} own_includes REGEX "^#include \"")
    foreach(line ${own_includes})
      string(REGEX MATCH "^#include \"([^/]+)/" _ "${line}")
      list(FIND game_folders "${CMAKE_MATCH_1}" game_header)
      if(NOT game_header EQUAL -1)
        string(APPEND failures "  ${rel}: ${line} (the engine does not include the game)\n")
      endif()
    endforeach()
  endif()
  file(STRINGS ${f} includes REGEX "^#include <")
  foreach(line ${includes})
    foreach(rule ${rules})
      string(REPLACE "|" ";" parts "${rule}")
      list(GET parts 0 pattern)
      list(GET parts 1 allowed)
      string(REPLACE " " ";" allowed "${allowed}")
      if(line MATCHES "<${pattern}")
        list(FIND allowed "${folder}" found)
        if(found EQUAL -1)
          string(APPEND failures "  ${rel}: ${line} (allowed in: ${allowed})\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "includes across the layout's boundaries:\n${failures}")
endif()
message(STATUS "include boundaries hold in ${SRC}")
