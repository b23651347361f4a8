# Peak memory of a short and a long headless run (GNU time's %M, KiB) must be
# about the same: 800,000 frames of kept frame times would add 6 MiB or more.
#   cmake -DEXE=... -DSCENES=DIR -P flat_memory.cmake
find_program(GNU_TIME NAMES time PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
foreach(frames 1000 800000)
  execute_process(COMMAND ${GNU_TIME} -f "%M" "${EXE}" --headless --scenes "${SCENES}" --frames ${frames}
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "--frames ${frames}: exit status ${rc}\n${err}")
  endif()
  string(REGEX MATCH "([0-9]+)[ \t\r\n]*$" _ "${err}")
  set(peak_${frames} ${CMAKE_MATCH_1})
endforeach()
math(EXPR growth "${peak_800000} - ${peak_1000}")
message(STATUS "peak ${peak_1000} KiB after 1000 frames, ${peak_800000} KiB after 800000")
if(growth GREATER 3072)
  message(FATAL_ERROR "a long run grew by ${growth} KiB")
endif()
