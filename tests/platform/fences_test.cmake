# cmake -DCXX=c++ -DTARGET=name -DINCLUDES="dir;dir" -DSEES="header;..." -DBLIND="header;..."
#       -DWORK=dir -P fences_test.cmake
#
# The build's fences: a library of the program or of the platform sees the headers of what it
# links and nothing else. Each header of SEES compiles with TARGET's include directories; each
# of BLIND is not found, so an include that crosses a fence cannot compile.

file(MAKE_DIRECTORY ${WORK})
set(flags "")
foreach(directory IN LISTS INCLUDES)
  list(APPEND flags "-I${directory}")
endforeach()

function(compile header variable)
  string(MAKE_C_IDENTIFIER "${TARGET}_${header}" name)
  set(source ${WORK}/${name}.cpp)
  file(WRITE ${source} "#include \"${header}\"\n")
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${flags} ${source}
                  RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
  set(${variable} ${status} PARENT_SCOPE)
  set(${variable}_errors "${errors}" PARENT_SCOPE)
endfunction()

foreach(header IN LISTS SEES)
  compile(${header} status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TARGET} should see ${header}, but:\n${status_errors}")
  endif()
endforeach()
foreach(header IN LISTS BLIND)
  compile(${header} status)
  if(status EQUAL 0)
    message(FATAL_ERROR "${TARGET} sees ${header}, across a fence")
  endif()
  if(NOT status_errors MATCHES "${header}: No such file")
    message(FATAL_ERROR "${header} failed to compile for ${TARGET} for another reason:\n"
                        "${status_errors}")
  endif()
endforeach()
