# Fails when a third-party header is included outside the folder that wraps
# its library, when an engine folder includes the game's content or code (the
# game registers its pictures and sounds with the engine, never the other way
# round), or when a folder includes one that the table of layers below does
# not let it. Run as: cmake -DSRC=<repo>/src -P layout_check.cmake
#
# The layers, lowest first: each folder with the folders below it that it may
# include. The table points one way (every folder named on a row comes on an
# earlier row); a new include across folders fails until its edge is added
# here, where the order shows whether it points down.
cmake_policy(SET CMP0007 NEW)  # "storage|" splits into a name and an empty list
set(layers
  "storage|"
  "engine|storage"
  "physics|engine"
  "audio|engine"
  "device|engine"
  "backends|engine storage device"
  "ui|engine audio physics backends"
  "render|engine physics ui backends"
  "data|engine storage"
  "content|audio render data"
  "machine|engine storage data physics audio render ui"
  "lobby|engine storage data device audio backends ui"
  "services|engine storage data audio backends ui"
  "app|storage engine physics audio device backends ui render content data machine lobby services"
  "server|")
# The edges that still point up, each with why. One that is no longer there
# fails too, so that this list only shrinks.
set(upward
  "engine>physics|the engine owns the physics world and steps it in its frame"
  "engine>audio|the engine owns the mixer, which it pauses with the app and clears at a new launch"
  "engine>device|the engine holds the data directory's lock, the web transport, the notification schedule and the link opener"
  "ui>render|the list of built-in component types (ui/engine_types.cpp) names the renderer's")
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
  "CLI/|app server"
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

# The table itself points one way.
set(below "")
foreach(row ${layers})
  string(REPLACE "|" ";" parts "${row}")
  list(GET parts 0 folder)
  list(LENGTH parts n)
  set(allowed_${folder} "")
  if(n GREATER 1)
    list(GET parts 1 allowed)
    string(REPLACE " " ";" allowed_${folder} "${allowed}")
  endif()
  foreach(target ${allowed_${folder}})
    list(FIND below "${target}" earlier)
    if(earlier EQUAL -1)
      string(APPEND failures "  the table of layers lets ${folder} include ${target}, which is not below it\n")
    endif()
  endforeach()
  list(APPEND below "${folder}")
endforeach()

# Every include across folders follows the table or is a known upward edge.
set(edges "")
foreach(f ${files})
  file(RELATIVE_PATH rel ${SRC} ${f})
  string(REGEX MATCH "^[^/]+" folder "${rel}")
  file(STRINGS ${f} own_includes REGEX "^#include \"[^/\"]+/")
  foreach(line ${own_includes})
    string(REGEX MATCH "^#include \"([^/]+)/" _ "${line}")
    set(target "${CMAKE_MATCH_1}")
    if(target STREQUAL folder)
      continue()
    endif()
    list(FIND below "${folder}" known_folder)
    if(known_folder EQUAL -1)
      string(APPEND failures "  ${rel}: the folder ${folder} has no row in the table of layers\n")
      continue()
    endif()
    list(APPEND edges "${folder}>${target}")
    list(FIND allowed_${folder} "${target}" allowed)
    if(NOT allowed EQUAL -1)
      continue()
    endif()
    set(known_upward FALSE)
    foreach(entry ${upward})
      if(entry MATCHES "^${folder}>${target}\\|")
        set(known_upward TRUE)
      endif()
    endforeach()
    if(NOT known_upward)
      string(APPEND failures "  ${rel}: ${line} (${folder} does not include ${target}; see the table of layers)\n")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES edges)
foreach(entry ${upward})
  string(REGEX MATCH "^([^|]+)\\|(.*)$" _ "${entry}")
  set(edge "${CMAKE_MATCH_1}")
  list(FIND edges "${edge}" still_there)
  if(still_there EQUAL -1)
    string(APPEND failures "  ${edge} no longer points up: take it off the list of upward edges\n")
  else()
    message(STATUS "upward edge ${edge}: ${CMAKE_MATCH_2}")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "includes across the layout's boundaries:\n${failures}")
endif()
message(STATUS "include boundaries hold in ${SRC}")
