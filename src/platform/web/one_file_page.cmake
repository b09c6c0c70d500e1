# Writes the page as one file: the site's index.html with its style sheet, its script (built
# with the WebAssembly inside) and its icon put in place of the links to them, and without the
# note for a page opened from disk that cannot load its program, which this one can.
file(READ ${PAGE} page)
file(READ ${STYLE} style)
file(READ ${SCRIPT} script)
file(READ ${ICON} icon)

# A script inside <script> ends at the first "</script"; this one must hold none.
string(TOLOWER "${script}" lower)
string(FIND "${lower}" "</script" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "${SCRIPT} holds </script and cannot stand inside the page")
endif()

# The icon as a data: address, its few special characters escaped.
string(REPLACE "%" "%25" icon "${icon}")
string(REPLACE "#" "%23" icon "${icon}")
string(REPLACE "<" "%3C" icon "${icon}")
string(REPLACE ">" "%3E" icon "${icon}")
string(REPLACE "\"" "%22" icon "${icon}")
string(REPLACE "\n" "" icon "${icon}")

set(links_before "${page}")
string(REPLACE "<link rel=\"icon\" href=\"quor-appgen.svg\" type=\"image/svg+xml\">"
               "<link rel=\"icon\" href=\"data:image/svg+xml,${icon}\" type=\"image/svg+xml\">" page
               "${page}")
string(REPLACE "<link rel=\"stylesheet\" href=\"quor-appgen.css\">" "<style>\n${style}</style>" page
               "${page}")
string(REPLACE "<script src=\"quor-appgen.js\"></script>" "<script>\n${script}</script>" page
               "${page}")
string(REGEX REPLACE "<p id=\"from-file\" hidden>[^<]*</p>\n *" "" page "${page}")
foreach(gone "quor-appgen.svg\"" "quor-appgen.css\"" "quor-appgen.js\"" "id=\"from-file\"")
  string(FIND "${page}" "${gone}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${PAGE} no longer has what ${CMAKE_CURRENT_LIST_FILE} replaces: ${gone}")
  endif()
endforeach()
file(WRITE ${OUT} "${page}")
