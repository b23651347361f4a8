# Installs the build into a fresh DESTDIR, checks the menu entry and the
# AppStream file, then plays a playtest with the installed program and proves
# it reads the installed scenes, not the build's.
include(${CMAKE_CURRENT_LIST_DIR}/require.cmake)
require_values(install_test BUILD DEST PLAY)
file(REMOVE_RECURSE ${DEST})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${DEST} ${CMAKE_COMMAND} --install ${BUILD} --prefix /usr
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed (${rc}): ${err}")
endif()

set(root ${DEST}/usr)
foreach(f bin/brickling share/brickling/scenes/build.json share/brickling/sounds share/brickling/art
          share/applications/com.example.brickling.desktop share/metainfo/com.example.brickling.metainfo.xml
          share/icons/hicolor/48x48/apps/com.example.brickling.png
          share/icons/hicolor/256x256/apps/com.example.brickling.png
          share/icons/hicolor/scalable/apps/com.example.brickling.svg share/man/man6/brickling.6.gz)
  if(NOT EXISTS ${root}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

execute_process(COMMAND desktop-file-validate ${root}/share/applications/com.example.brickling.desktop
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR out MATCHES "error:")
  message(FATAL_ERROR "desktop-file-validate: ${out}")
endif()
execute_process(COMMAND appstreamcli validate --no-net ${root}/share/metainfo/com.example.brickling.metainfo.xml
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate: ${out}")
endif()

execute_process(COMMAND ${root}/bin/brickling --headless --playtest ${PLAY} --fail-on-diag
  WORKING_DIRECTORY ${DEST} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "installed program failed the playtest (${rc}): ${err}")
endif()

# A broken installed menu scene must be the one reported.
file(WRITE ${root}/share/brickling/scenes/mainmenu.json "{ broken")
execute_process(COMMAND ${root}/bin/brickling --headless --frames 1
  WORKING_DIRECTORY ${DEST} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "share/brickling/scenes/mainmenu.json")
  message(FATAL_ERROR "installed program did not read its installed scenes (${rc}): ${err}")
endif()
file(REMOVE_RECURSE ${DEST})
