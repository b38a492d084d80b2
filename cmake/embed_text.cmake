# Writes the text file IN into OUT as `extern const char* const NAME`
# (kConfigDefaultsText when NAME is not given).
if(NOT NAME)
  set(NAME kConfigDefaultsText)
endif()
file(READ "${IN}" content)
set(delim "PURUMOCHI_EMBED")
file(WRITE "${OUT}" "// Generated from ${IN}; edit that file instead.\nnamespace pm { extern const char* const ${NAME}; const char* const ${NAME} = R\"${delim}(${content})${delim}\"; }\n")
