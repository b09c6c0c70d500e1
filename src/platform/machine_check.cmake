# cmake -DMACHINE=name -DNM=nm -DLIBRARIES="a.a;b.a" -DPLATFORM_H=platform.h -DHOOKS="pc.h;..."
#       -P machine_check.cmake
#
# Run once a machine's library is built: fails, naming them, when the machine leaves functions
# undefined that the program calls through platform.h, or hooks that the shared code calls
# (those declared after the "---- Hooks each" line of each header in HOOKS). LIBRARIES are the
# machine's own library first, then the platform libraries it links (common/ defines the calls
# that only touch the emulated PC). Without this a missing function shows only as an undefined
# reference when the first program is linked on the machine.

cmake_minimum_required(VERSION 3.22)

# The functions declared at the top level of a header's namespace: a line that starts with a
# return type and ends the declaration, as these headers write them.
function(declared_functions header from variable)
  file(READ ${header} text)
  if(from)
    string(FIND "${text}" "${from}" start)
    if(start LESS 0)
      message(FATAL_ERROR "${header} has no line \"${from}\"")
    endif()
    string(SUBSTRING "${text}" ${start} -1 text)
  endif()
  string(REGEX MATCHALL "\n[A-Za-z][A-Za-z0-9_:<>*& ]* \\**([A-Z][A-Za-z0-9]*)\\(" found "${text}")
  set(names "")
  foreach(line IN LISTS found)
    if(line MATCHES "^\n(inline|using|struct|enum|namespace|return) ")
      continue()
    endif()
    string(REGEX REPLACE ".* \\**([A-Z][A-Za-z0-9]*)\\($" "\\1" name "${line}")
    list(APPEND names ${name})
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${variable} ${names} PARENT_SCOPE)
endfunction()

declared_functions(${PLATFORM_H} "" calls)
if(NOT calls)
  message(FATAL_ERROR "found no declarations in ${PLATFORM_H}")
endif()
set(hooks "")
foreach(header IN LISTS HOOKS)
  declared_functions(${header} "---- Hooks each" declared)
  if(NOT declared)
    message(FATAL_ERROR "found no hooks in ${header}")
  endif()
  list(APPEND hooks ${declared})
endforeach()

set(defined "")
foreach(library IN LISTS LIBRARIES)
  execute_process(COMMAND ${NM} -C --defined-only ${library} OUTPUT_VARIABLE symbols
                  RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} cannot read ${library}")
  endif()
  string(REGEX MATCHALL " [TW] platform::[A-Za-z0-9]+\\(" found "${symbols}")
  foreach(symbol IN LISTS found)
    string(REGEX REPLACE "^ [TW] platform::([A-Za-z0-9]+)\\($" "\\1" name "${symbol}")
    list(APPEND defined ${name})
  endforeach()
endforeach()

set(missing "")
foreach(name IN LISTS calls hooks)
  if(NOT name IN_LIST defined)
    list(APPEND missing "platform::${name}")
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " names)
  message(FATAL_ERROR
          "the machine ${MACHINE} does not define:\n  ${names}\n"
          "A machine defines every call of platform/platform.h that common/ does not, and the "
          "hooks of common/pc.h, and a machine on a real clock those of common/pacing.h too "
          "(HACKING.md, \"Machines\").")
endif()
