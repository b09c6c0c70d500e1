# Installs one manual page, at install time: the documents' directory it names is the one under
# the prefix being installed to, and the page goes compressed (-n: no name or time in the gzip
# header, so two installs give the same bytes).
#   QUOR_MAN_PAGE  the page as configured, with @QUOR_DOCDIR@ still in it
#   QUOR_MAN_DIR   where it goes, relative to the prefix unless absolute
#   QUOR_DOC_DIR   where the documents go, likewise
foreach(variable QUOR_MAN_DIR QUOR_DOC_DIR)
  if(NOT IS_ABSOLUTE "${${variable}}")
    set(${variable} "${CMAKE_INSTALL_PREFIX}/${${variable}}")
  endif()
endforeach()
get_filename_component(name "${QUOR_MAN_PAGE}" NAME)
set(work "${QUOR_MAN_PAGE}.installing")
file(MAKE_DIRECTORY "${work}")
file(READ "${QUOR_MAN_PAGE}" text)
string(REPLACE "@QUOR_DOCDIR@" "${QUOR_DOC_DIR}" text "${text}")
file(WRITE "${work}/${name}" "${text}")
execute_process(COMMAND gzip -9nf "${work}/${name}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot compress the manual page ${name}")
endif()
file(INSTALL "${work}/${name}.gz" DESTINATION "${QUOR_MAN_DIR}"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(REMOVE_RECURSE "${work}")
