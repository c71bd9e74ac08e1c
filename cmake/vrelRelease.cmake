# vrel_add_release(TARGET [TITLE "T"] [SIZE_LIMIT 64M] ASSET...): the target TARGET-release builds the
# party's archive TARGET-release.zip beside the program: TARGET, the program stripped with its assets
# packed inside (named as the show opens them, as vrel_add_web_show names them: music.ogg,
# "FILE@WHERE"), so it plays from any folder on its own, needing of the machine only OpenGL, X11 and the C
# and C++ runtimes; TARGET.exe, the same for Windows, where mingw-w64 is there; and TARGET.txt with the
# title, the command lines and the sizes. Each program is built in a build of its own (vrel-linux/ and
# vrel-windows/ of the build folder: the show's project configured again for the framework's builds for
# releases, installed beside this one). The build says each size;
# past SIZE_LIMIT (bytes, or with K, M or G) for either program it fails and lists what takes the
# room. Configured with emscripten or as one of the release's builds, the call does nothing.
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

# The target that builds TARGET as one file for platform (linux, windows) in a build of its own, and the
# program it makes, in built_target and built_program; both "" (and said) where this install or this
# machine cannot make it.
function(_vrel_release_standalone target platform built_target built_program)
  set(${built_target} "" PARENT_SCOPE)
  set(${built_program} "" PARENT_SCOPE)
  if(NOT DEFINED VREL_STANDALONE_PACKAGES OR NOT EXISTS "${VREL_STANDALONE_PACKAGES}/${platform}/vrelStandalonePackage.cmake")
    message(STATUS "${target}'s release: this vrel has no ${platform} build for releases installed beside it")
    return()
  endif()
  if(platform STREQUAL "windows")
    find_program(VREL_MINGW_CXX x86_64-w64-mingw32-g++-posix)
    find_program(VREL_MINGW_STRIP x86_64-w64-mingw32-strip)
    if(NOT VREL_MINGW_CXX OR NOT VREL_MINGW_STRIP)
      message(STATUS "${target}'s release holds no Windows program: mingw-w64 is not installed "
                     "(apt-get install g++-mingw-w64-x86-64-posix)")
      return()
    endif()
    set(options "-DCMAKE_TOOLCHAIN_FILE=${VREL_RELEASE_PACKAGE_DIR}/vrelMinGW.cmake")
    set(suffix .exe)
  else()
    set(options -DVREL_STANDALONE=ON)
    set(suffix "")
  endif()
  set(build "${CMAKE_BINARY_DIR}/vrel-${platform}")
  file(RELATIVE_PATH folder "${CMAKE_BINARY_DIR}" "${CMAKE_CURRENT_BINARY_DIR}")
  add_custom_target(${target}-${platform}
    COMMAND ${CMAKE_COMMAND} -S "${CMAKE_SOURCE_DIR}" -B "${build}" -G "${CMAKE_GENERATOR}" -DCMAKE_BUILD_TYPE=Release
            ${options} "-Dvrel_DIR=${VREL_RELEASE_PACKAGE_DIR}"
    COMMAND ${CMAKE_COMMAND} --build "${build}" --target ${target}
    BYPRODUCTS "${build}/${folder}/${target}${suffix}"
    COMMENT "Building ${target} as one file for ${platform}"
    VERBATIM)
  set(${built_target} ${target}-${platform} PARENT_SCOPE)
  set(${built_program} "${build}/${folder}/${target}${suffix}" PARENT_SCOPE)
endfunction()

function(vrel_add_release target)
  if(EMSCRIPTEN OR WIN32 OR VREL_STANDALONE)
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
  # The Linux program as the show's build links it where no one-file build can be made (it then needs
  # the -dev packages' libraries where it runs).
  _vrel_release_standalone(${target} linux linux_target linux_program)
  if(NOT linux_program)
    set(linux_target ${target})
    set(linux_program "$<TARGET_FILE:${target}>")
  endif()
  _vrel_release_standalone(${target} windows windows_target windows_program)
  add_custom_command(
    OUTPUT "${archive}"
    COMMAND ${CMAKE_COMMAND} "-DPROGRAM=${linux_program}" "-DNAME=${target}" "-DTITLE=${title}" "-DFOLDER=${folder}"
            "-DARCHIVE=${archive}" "-DPACK=$<TARGET_FILE:${VREL_PACK}>" "-DSTRIP=${CMAKE_STRIP}" "-DLIMIT=${limit}"
            "-DASSETS=${packed_argument}" "-DWINDOWS_PROGRAM=${windows_program}" "-DWINDOWS_STRIP=${VREL_MINGW_STRIP}"
            -P "${VREL_RELEASE_FINISH}"
    DEPENDS ${linux_target} ${windows_target} ${files} ${VREL_PACK} "${VREL_RELEASE_FINISH}"
    COMMENT "Making ${target}'s release"
    VERBATIM)
  add_custom_target(${target}-release DEPENDS "${archive}")
endfunction()
