# The corner's settings are kept in the --settings file, only they, and the
# next run starts with them: help off means no help record in a stage.
#   -DEXE=... -DPLAY=... -DDIR=...
set(file ${DIR}/grownups_kept.json)
file(REMOVE ${file})
execute_process(COMMAND ${EXE} --headless --playtest ${PLAY} --fail-on-diag --settings ${file}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "corner playtest failed (${rc}): ${err}")
endif()
file(READ ${file} kept)
string(JSON n LENGTH "${kept}")
string(JSON help GET "${kept}" help)
string(JSON music GET "${kept}" music)
string(JSON lang GET "${kept}" lang)
if(NOT n EQUAL 3 OR NOT help STREQUAL "off" OR NOT music STREQUAL "75" OR NOT lang STREQUAL "de")
  message(FATAL_ERROR "kept settings are not what the corner set: ${kept}")
endif()
file(WRITE ${DIR}/grownups_idle.play "start 2\nwait 20\n")
execute_process(COMMAND ${EXE} --headless --playtest ${DIR}/grownups_idle.play --fail-on-diag --settings ${file}
                        --trace ${DIR}/grownups_idle.trace
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "idle run failed (${rc}): ${err}")
endif()
file(STRINGS ${DIR}/grownups_idle.trace helps REGEX "\"event\":\"help\"")
if(helps)
  message(FATAL_ERROR "help was kept off, yet: ${helps}")
endif()
# Without --settings a headless run writes nothing, even where a window would.
set(ENV{XDG_CONFIG_HOME} ${DIR}/grownups_config)
file(REMOVE_RECURSE ${DIR}/grownups_config)
execute_process(COMMAND ${EXE} --headless --playtest ${PLAY} --fail-on-diag RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0 OR EXISTS ${DIR}/grownups_config)
  message(FATAL_ERROR "a headless run without --settings kept settings (${rc})")
endif()
