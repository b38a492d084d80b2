# Fails when a third-party header is included outside the folder that wraps
# its library. Run as: cmake -DSRC=<repo>/src -P layout_check.cmake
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
  "CLI/|app"
  "unicode/|render server"
  "libnotify/|device"
  "glib|device"
  "alsa/|audio")
file(GLOB_RECURSE files ${SRC}/*.h ${SRC}/*.cpp)
set(failures "")
foreach(f ${files})
  file(RELATIVE_PATH rel ${SRC} ${f})
  string(REGEX MATCH "^[^/]+" folder "${rel}")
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
  message(FATAL_ERROR "third-party headers outside the folder that wraps them:\n${failures}")
endif()
message(STATUS "include boundaries hold in ${SRC}")
