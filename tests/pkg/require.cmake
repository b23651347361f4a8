# Stops a test script whose caller left out one of the named -D values.
function(require_values script)
  foreach(v ${ARGN})
    if(NOT DEFINED ${v})
      message(FATAL_ERROR "${script}: ${v} not set")
    endif()
  endforeach()
endfunction()
