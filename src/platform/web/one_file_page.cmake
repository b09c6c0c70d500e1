# Writes the page as one file: the site's index.html with its style sheet, its script, its icon
# and the loader of its WebAssembly (gzipped, in base64) put in place of the links to them, and
# without the note for a page opened from disk that cannot load its program, which this one can.
file(READ ${PAGE} page)
file(READ ${STYLE} style)
file(READ ${SCRIPT} script)
file(READ ${ICON} icon)
file(READ ${LOADER} loader)

# gzip -n leaves the name and the time out, so that every build writes the same bytes.
execute_process(COMMAND gzip -9 -n -c ${WASM} OUTPUT_FILE ${OUT}.wasm.gz RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip could not compress ${WASM}")
endif()
execute_process(COMMAND base64 -w 0 ${OUT}.wasm.gz OUTPUT_VARIABLE packed RESULT_VARIABLE failed)
file(REMOVE ${OUT}.wasm.gz)
if(failed)
  message(FATAL_ERROR "base64 could not write ${WASM} compressed")
endif()
string(FIND "${loader}" "@QUOR_PACKED_WASM@" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${LOADER} no longer has the place of the WebAssembly, @QUOR_PACKED_WASM@")
endif()
string(REPLACE "@QUOR_PACKED_WASM@" "${packed}" loader "${loader}")

# A script inside <script> ends at the first "</script"; these must hold none.
foreach(inlined script loader)
  string(TOLOWER "${${inlined}}" lower)
  string(FIND "${lower}" "</script" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the page's ${inlined} holds </script and cannot stand inside the page")
  endif()
endforeach()

# The icon as a data: address, its few special characters escaped.
string(REPLACE "%" "%25" icon "${icon}")
string(REPLACE "#" "%23" icon "${icon}")
string(REPLACE "<" "%3C" icon "${icon}")
string(REPLACE ">" "%3E" icon "${icon}")
string(REPLACE "\"" "%22" icon "${icon}")
string(REPLACE "\n" "" icon "${icon}")

string(REPLACE "<link rel=\"icon\" href=\"quor-appgen.svg\" type=\"image/svg+xml\">"
               "<link rel=\"icon\" href=\"data:image/svg+xml,${icon}\" type=\"image/svg+xml\">" page
               "${page}")
string(REPLACE "<link rel=\"stylesheet\" href=\"quor-appgen.css\">" "<style>\n${style}</style>" page
               "${page}")
string(REPLACE "<script src=\"quor-appgen.js\"></script>"
               "<script>\n${loader}</script>\n<script>\n${script}</script>" page "${page}")
string(REPLACE "<link rel=\"preload\" href=\"quor-appgen.wasm\" as=\"fetch\" crossorigin>\n" "" page
               "${page}")
string(REGEX REPLACE "<p id=\"from-file\" hidden>[^<]*</p>\n *" "" page "${page}")
foreach(gone "href=\"quor-appgen.svg\"" "href=\"quor-appgen.css\"" "src=\"quor-appgen.js\""
        "href=\"quor-appgen.wasm\"" "id=\"from-file\"")
  string(FIND "${page}" "${gone}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${PAGE} no longer has what ${CMAKE_CURRENT_LIST_FILE} replaces: ${gone}")
  endif()
endforeach()
file(WRITE ${OUT} "${page}")
