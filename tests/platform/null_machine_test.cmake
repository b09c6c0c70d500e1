# cmake -DNULL_MACHINE=quor-appgen-null -DREPLAY=quor-appgen-replay -DWORK=dir -P null_machine_test.cmake
#
# The null machine runs the program to its end by itself: with no input at all, the role menu
# takes the end of input as Esc and the program leaves, without asking again for ever. What it
# prints is the farewell banner of a replay that presses Esc on the menu, without the colours.

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${NULL_MACHINE} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status
                OUTPUT_VARIABLE banner ERROR_VARIABLE errors TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "quor-appgen-null ended with ${status}: ${errors}")
endif()
if(NOT errors STREQUAL "")
  message(FATAL_ERROR "quor-appgen-null said on standard error: ${errors}")
endif()

file(WRITE ${WORK}/leave.script "key Esc\n")
execute_process(COMMAND ${REPLAY} --no-mouse leave.script WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE status OUTPUT_VARIABLE replayed ERROR_QUIET TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the replay of Esc on the menu ended with ${status}")
endif()
string(ASCII 27 escape)
string(REGEX REPLACE "${escape}\\[[0-9;]*m" "" replayed "${replayed}")
if(banner STREQUAL "" OR NOT banner STREQUAL replayed)
  message(FATAL_ERROR "quor-appgen-null printed\n${banner}\nwhere the replay printed\n${replayed}")
endif()
file(GLOB written ${WORK}/*)
list(REMOVE_ITEM written ${WORK}/leave.script)
if(written)
  message(FATAL_ERROR "quor-appgen-null wrote files: ${written}")
endif()
