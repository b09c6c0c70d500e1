# Runs the replay tool on the title's script in a scratch directory and keeps its shot;
# the program's banner and the tool's summary are of no use here and stay out of the build log.
#   cmake -DREPLAY=quor-appgen-replay -DSCRIPT=title-shot.replay -DSHOT=title.png -P this
get_filename_component(work "${SHOT}.run" ABSOLUTE)
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
execute_process(COMMAND "${REPLAY}" --date 2026-01-01 "${SCRIPT}" WORKING_DIRECTORY "${work}"
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT EXISTS "${work}/title.png")
  message(FATAL_ERROR "the replay tool could not shoot the title screen (${status}): ${errors}")
endif()
file(RENAME "${work}/title.png" "${SHOT}")
file(REMOVE_RECURSE "${work}")
