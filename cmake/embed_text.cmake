# Writes the text file IN into OUT as `extern const char* const kConfigDefaultsText`.
file(READ "${IN}" content)
set(delim "PURUMOCHI_EMBED")
file(WRITE "${OUT}" "// Generated from ${IN}; edit that file instead.\nnamespace pm { extern const char* const kConfigDefaultsText; const char* const kConfigDefaultsText = R\"${delim}(${content})${delim}\"; }\n")
