# vrel_add_release(TARGET [TITLE "T"] [SIZE_LIMIT 64M] ASSET...): the target TARGET-release builds the
# party's archive TARGET-release.zip beside the program: TARGET, the program stripped with its assets
# packed inside (named as the show opens them, as vrel_add_web_show names them: music.ogg,
# "FILE@WHERE"), so it plays from any folder on its own, and TARGET.txt with the title, the command
# lines and the sizes. The build says each size; past SIZE_LIMIT (bytes, or with K, M or G) it fails
# and lists what takes the room. Configured with emscripten, the call does nothing.
set(VREL_RELEASE_FINISH "${CMAKE_CURRENT_LIST_DIR}/vrelReleaseFinish.cmake")

if(NOT COMMAND _vrel_web_asset)
  include("${CMAKE_CURRENT_LIST_DIR}/vrelWebShow.cmake") # assets are named as the page names them
endif()

function(_vrel_release_bytes text out)
  if(NOT text MATCHES "^([0-9]+)([KkMmGg]?)$")
    message(FATAL_ERROR "vrel_add_release: SIZE_LIMIT ${text} is not a number of bytes (64M, 800K, 1048576)")
  endif()
  set(count ${CMAKE_MATCH_1})
  string(TOUPPER "${CMAKE_MATCH_2}" unit)
  set(factors "=1" "K=1024" "M=1048576" "G=1073741824")
  list(FILTER factors INCLUDE REGEX "^${unit}=")
  string(REGEX REPLACE "^.*=" "" factor "${factors}")
  math(EXPR bytes "${count} * ${factor}")
  set(${out} ${bytes} PARENT_SCOPE)
endfunction()

function(vrel_add_release target)
  if(EMSCRIPTEN)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 VREL_RELEASE "" "TITLE;SIZE_LIMIT" "")
  set(title "${target}")
  if(DEFINED VREL_RELEASE_TITLE)
    set(title "${VREL_RELEASE_TITLE}")
  endif()
  set(limit 0)
  if(DEFINED VREL_RELEASE_SIZE_LIMIT)
    _vrel_release_bytes("${VREL_RELEASE_SIZE_LIMIT}" limit)
  endif()
  set(packed "")
  set(files "")
  foreach(asset ${VREL_RELEASE_UNPARSED_ARGUMENTS})
    _vrel_web_asset("${asset}" file where) # one not there yet stops the release's build, not the configuration
    list(APPEND packed "${file}@${where}")
    list(APPEND files "${file}")
  endforeach()
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}-release")
  set(archive "${CMAKE_CURRENT_BINARY_DIR}/${target}-release.zip")
  string(REPLACE ";" "|" packed_argument "${packed}")
  add_custom_command(
    OUTPUT "${archive}"
    COMMAND ${CMAKE_COMMAND} "-DPROGRAM=$<TARGET_FILE:${target}>" "-DNAME=${target}" "-DTITLE=${title}" "-DFOLDER=${folder}"
            "-DARCHIVE=${archive}" "-DPACK=$<TARGET_FILE:${VREL_PACK}>" "-DSTRIP=${CMAKE_STRIP}" "-DLIMIT=${limit}"
            "-DASSETS=${packed_argument}" -P "${VREL_RELEASE_FINISH}"
    DEPENDS ${target} ${files} ${VREL_PACK} "${VREL_RELEASE_FINISH}"
    COMMENT "Making ${target}'s release"
    VERBATIM)
  add_custom_target(${target}-release DEPENDS "${archive}")
endfunction()
