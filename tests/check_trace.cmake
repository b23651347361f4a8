# Runs a playtest with a trace and checks how many trace lines match a pattern.
#   -DEXE=... -DPLAY=... -DTRACE=... -DMATCH=regex -DCOUNT=n
execute_process(COMMAND ${EXE} --headless --playtest ${PLAY} --fail-on-diag --trace ${TRACE}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "playtest failed (${rc}): ${err}")
endif()
file(STRINGS ${TRACE} lines REGEX "${MATCH}")
list(LENGTH lines n)
if(NOT n EQUAL ${COUNT})
  message(FATAL_ERROR "expected ${COUNT} trace lines matching ${MATCH}, found ${n}: ${lines}")
endif()
