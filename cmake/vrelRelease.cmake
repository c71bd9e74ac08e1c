# vrel_add_release(TARGET [TITLE "T"] [SIZE_LIMIT 64M] ASSET...): the target TARGET-release builds the
# party's archive TARGET-release.zip beside the program: TARGET, the program stripped with its assets
# packed inside (named as the show opens them, as vrel_add_web_show names them: music.ogg,
# "FILE@WHERE"), so it plays from any folder on its own; TARGET.exe, the same for Windows, where the
# framework's Windows build is installed beside this one and mingw-w64 is there (the show's project is
# configured again with the mingw-w64 toolchain in vrel-windows/ of the build folder, and TARGET built
# there); and TARGET.txt with the title, the command lines and the sizes. The build says each size;
# past SIZE_LIMIT (bytes, or with K, M or G) for either program it fails and lists what takes the
# room. Configured with emscripten or for Windows, the call does nothing.
set(VREL_RELEASE_FINISH "${CMAKE_CURRENT_LIST_DIR}/vrelReleaseFinish.cmake")
set(VREL_RELEASE_PACKAGE_DIR "${CMAKE_CURRENT_LIST_DIR}")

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

# The target that builds TARGET for Windows, and the program it makes, in windows_target and
# windows_program; both "" (and said) where this install or this machine cannot make it.
function(_vrel_release_windows target windows_target windows_program)
  set(${windows_target} "" PARENT_SCOPE)
  set(${windows_program} "" PARENT_SCOPE)
  find_program(VREL_MINGW_CXX x86_64-w64-mingw32-g++-posix)
  find_program(VREL_MINGW_STRIP x86_64-w64-mingw32-strip)
  if(NOT DEFINED VREL_WINDOWS_PACKAGE OR NOT EXISTS "${VREL_WINDOWS_PACKAGE}")
    message(STATUS "${target}'s release holds no Windows program: this vrel has no Windows build installed beside it")
    return()
  elseif(NOT VREL_MINGW_CXX OR NOT VREL_MINGW_STRIP)
    message(STATUS "${target}'s release holds no Windows program: mingw-w64 is not installed "
                   "(apt-get install g++-mingw-w64-x86-64-posix)")
    return()
  endif()
  set(build "${CMAKE_BINARY_DIR}/vrel-windows")
  file(RELATIVE_PATH folder "${CMAKE_BINARY_DIR}" "${CMAKE_CURRENT_BINARY_DIR}")
  add_custom_target(${target}-windows
    COMMAND ${CMAKE_COMMAND} -S "${CMAKE_SOURCE_DIR}" -B "${build}" -G "${CMAKE_GENERATOR}" -DCMAKE_BUILD_TYPE=Release
            "-DCMAKE_TOOLCHAIN_FILE=${VREL_RELEASE_PACKAGE_DIR}/vrelMinGW.cmake" "-Dvrel_DIR=${VREL_RELEASE_PACKAGE_DIR}"
    COMMAND ${CMAKE_COMMAND} --build "${build}" --target ${target}
    BYPRODUCTS "${build}/${folder}/${target}.exe"
    COMMENT "Building ${target} for Windows"
    VERBATIM)
  set(${windows_target} ${target}-windows PARENT_SCOPE)
  set(${windows_program} "${build}/${folder}/${target}.exe" PARENT_SCOPE)
endfunction()

function(vrel_add_release target)
  if(EMSCRIPTEN OR WIN32)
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
  _vrel_release_windows(${target} windows_target windows_program)
  add_custom_command(
    OUTPUT "${archive}"
    COMMAND ${CMAKE_COMMAND} "-DPROGRAM=$<TARGET_FILE:${target}>" "-DNAME=${target}" "-DTITLE=${title}" "-DFOLDER=${folder}"
            "-DARCHIVE=${archive}" "-DPACK=$<TARGET_FILE:${VREL_PACK}>" "-DSTRIP=${CMAKE_STRIP}" "-DLIMIT=${limit}"
            "-DASSETS=${packed_argument}" "-DWINDOWS_PROGRAM=${windows_program}" "-DWINDOWS_STRIP=${VREL_MINGW_STRIP}"
            -P "${VREL_RELEASE_FINISH}"
    DEPENDS ${target} ${windows_target} ${files} ${VREL_PACK} "${VREL_RELEASE_FINISH}"
    COMMENT "Making ${target}'s release"
    VERBATIM)
  add_custom_target(${target}-release DEPENDS "${archive}")
endfunction()
