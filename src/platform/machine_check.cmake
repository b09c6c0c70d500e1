# Two uses, both from platform/CMakeLists.txt:
#
# cmake -DWRITE_CALLS=out.cpp -DHEADERS="platform.h;session.h;..." -P machine_check.cmake
#   Writes a source file that takes the address of every function a machine must define: every
#   function of platform.h and the hooks of the other HEADERS (those declared after each one's
#   "---- Hooks each" line). Compiled, it leaves one undefined symbol for each, spelt by the
#   compiler with its exact parameter types, whatever aliases the headers use.
#
# cmake -DMACHINE=name -DNM=nm -DCALLS="calls.o;..." -DLIBRARIES="a.a;b.a" -P machine_check.cmake
#   Run once a machine's libraries are built: fails, naming each by its signature, when the
#   machine leaves a function undefined that CALLS needs, and says how the machine defines a
#   function of that name instead, if it does. LIBRARIES are the machine's own library first,
#   then the platform libraries it links (pc/, session/ and host/ define some of the calls).
#   Without this a missing or misdeclared function shows only as an undefined reference when
#   the first program is linked on the machine.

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
  if(NOT names)
    message(FATAL_ERROR "found no declarations in ${header}")
  endif()
  set(${variable} ${names} PARENT_SCOPE)
endfunction()

if(WRITE_CALLS)
  set(includes "")
  set(uses "")
  foreach(header IN LISTS HEADERS)
    get_filename_component(name ${header} NAME)
    get_filename_component(folder ${header} DIRECTORY)
    get_filename_component(folder ${folder} NAME)
    if(name STREQUAL "platform.h")
      string(APPEND includes "#include \"platform/platform.h\"\n")
      declared_functions(${header} "" functions)
    else()
      string(APPEND includes "#include \"platform/${folder}/${name}\"\n")
      declared_functions(${header} "---- Hooks each" functions)
    endif()
    foreach(function IN LISTS functions)
      string(APPEND uses "  Kept<decltype(platform::${function})> = &platform::${function};\n")
    endforeach()
  endforeach()
  set(text "// Made by the build from the platform's headers (machine_check.cmake); not to be edited.\n")
  string(APPEND text "${includes}\n")
  string(APPEND text "template <typename Function>\nFunction* volatile Kept = nullptr;\n\n")
  string(APPEND text "void UseEveryMachineCall() {\n${uses}}\n")
  # Written only when it changes, so that the check's object is not rebuilt at every configure.
  set(old "")
  if(EXISTS ${WRITE_CALLS})
    file(READ ${WRITE_CALLS} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${WRITE_CALLS} "${text}")
  endif()
  return()
endif()

# Demangled signatures of the platform's functions among the symbols of a file.
function(platform_symbols file kind variable)
  execute_process(COMMAND ${NM} -C ${kind} ${file} OUTPUT_VARIABLE symbols RESULT_VARIABLE status
                  ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} cannot read ${file}")
  endif()
  string(REGEX MATCHALL "[ \t][TWU] platform::[A-Za-z0-9]+\\([^\n]*\\)" found "${symbols}")
  set(signatures "")
  foreach(symbol IN LISTS found)
    string(REGEX REPLACE "^[ \t][TWU] " "" signature "${symbol}")
    list(APPEND signatures "${signature}")
  endforeach()
  set(${variable} "${signatures}" PARENT_SCOPE)
endfunction()

set(needed "")
foreach(file IN LISTS CALLS)
  platform_symbols(${file} --undefined-only found)
  list(APPEND needed ${found})
endforeach()
if(NOT needed)
  message(FATAL_ERROR "found no platform calls in ${CALLS}")
endif()
set(defined "")
foreach(library IN LISTS LIBRARIES)
  platform_symbols(${library} --defined-only found)
  list(APPEND defined ${found})
endforeach()

set(missing "")
foreach(signature IN LISTS needed)
  if(signature IN_LIST defined)
    continue()
  endif()
  string(REGEX REPLACE "\\(.*" "(" name "${signature}")
  set(instead "")
  foreach(other IN LISTS defined)
    string(FIND "${other}" "${name}" at)
    if(at EQUAL 0)
      list(APPEND instead "${other}")
    endif()
  endforeach()
  if(instead)
    list(JOIN instead ", " instead)
    string(APPEND signature "\n    (the machine defines ${instead} instead)")
  endif()
  list(APPEND missing "${signature}")
endforeach()
if(missing)
  list(JOIN missing "\n  " names)
  message(FATAL_ERROR
          "the machine ${MACHINE} does not define:\n  ${names}\n"
          "A machine defines every call of platform/platform.h that pc/, session/ and host/ do "
          "not, and the hooks of session/session.h, and a machine on a real clock those of "
          "pacing/pacing.h too, each exactly as declared (HACKING.md, \"Machines\").")
endif()
