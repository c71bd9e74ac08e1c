# The browser build (emscripten: emcmake cmake -S . -B build-web, which scripts/web runs): the framework
# on the web platform layer with the PC's own decoders built for the browser, and the shows of this
# tree as pages. What the native build generates (the debug font's data, the show's compiled-in tracks,
# synctool, the assets) is taken from it: VREL_NATIVE_BUILD. Installed (cmake --install build-web, to
# the prefix the native build installs to), it is what find_package(vrel) finds under emscripten.
set(VREL_NATIVE_BUILD ${CMAKE_SOURCE_DIR}/build CACHE PATH "the native build whose generated sources the web build uses")
set(VREL_NATIVE_GENERATED ${VREL_NATIVE_BUILD}/generated)
set(VREL_SYNCTOOL ${VREL_NATIVE_BUILD}/synctool)

execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/cross-libraries web OUTPUT_VARIABLE VREL_DECODERS
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE decoders_failed)
if(decoders_failed)
  message(FATAL_ERROR "the browser's decoders could not be built (scripts/cross-libraries web)")
endif()
set(VREL_DECODER_LIBRARIES png z vorbisfile vorbis ogg sndfile freetype)

file(GLOB VREL_CROSS_SOURCES ${CMAKE_SOURCE_DIR}/source/cross/*.cpp)
list(REMOVE_ITEM VREL_CROSS_SOURCES ${CMAKE_SOURCE_DIR}/source/cross/vrel-fbx.cpp) # assimp is not built for the browser
add_library(vrel STATIC
  ${VREL_CROSS_SOURCES}
  ${VREL_NATIVE_GENERATED}/vrel-debugfont-data.cpp
  ${VREL_NATIVE_GENERATED}/vrel-ready-shaders.cpp
  ${VREL_NATIVE_GENERATED}/vrel-shader-snippets.cpp
  sync/track.cpp sync/device.cpp sync/vrel-syncplayer.cpp
  source/pc/pc-platform.cpp source/pc/pc-glut-input.cpp source/pc/pc-assert.cpp source/pc/pc-sound.cpp
  source/pc/pc-png.cpp
  source/web/web-run.cpp source/web/web-music.cpp source/fbx-unavailable.cpp)
# freeglut's header as emscripten's GLUT has it; the decoders' headers are the browser build's own.
target_include_directories(vrel BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/source/web/include ${VREL_DECODERS}/include
                           ${VREL_DECODERS}/include/freetype2)
target_include_directories(vrel PUBLIC $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include> $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}>
                           PRIVATE ${CMAKE_SOURCE_DIR}/source)
target_compile_definitions(vrel PUBLIC SYNC_PLAYER GL_SILENCE_DEPRECATION)
target_compile_options(vrel PRIVATE ${VREL_WARNINGS})
set(VREL_WEB_LINK_OPTIONS -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lglut -lopenal -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
    "-sEXPORTED_FUNCTIONS=_main,_vrel_WebState,_vrel_WebSetPaused" -sFORCE_FILESYSTEM=1
    "-sEXPORTED_RUNTIME_METHODS=callMain,ccall,addRunDependency,removeRunDependency,FS_createPath,FS_createDataFile,FS_createPreloadedFile")
list(TRANSFORM VREL_DECODER_LIBRARIES PREPEND lib OUTPUT_VARIABLE VREL_DECODER_FILES)
list(TRANSFORM VREL_DECODER_FILES APPEND .a)
list(TRANSFORM VREL_DECODER_FILES PREPEND ${VREL_DECODERS}/lib/ OUTPUT_VARIABLE decoder_archives)
target_link_libraries(vrel PUBLIC ${decoder_archives})
target_link_options(vrel PUBLIC ${VREL_WEB_LINK_OPTIONS})

set(VREL_WEB_PAGE_TEMPLATE ${CMAKE_SOURCE_DIR}/cmake/web-page.html)
include(cmake/vrelWebShow.cmake)

# vantore and the template as pages, with their assets (the template's eight seconds of music made here).
include(cmake/vrelCrossShows.cmake)
vrel_add_web_show(vantore "vantore" ${CMAKE_SOURCE_DIR}/assets/tessarun_thx.ogg@assets/tessarun_thx.ogg
                  ${CMAKE_SOURCE_DIR}/assets/zuva_logo.png@assets/zuva_logo.png)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/music.ogg
  COMMAND sox -n -r 44100 -b 16 -c 2 ${CMAKE_BINARY_DIR}/music.wav synth 8 sine 220 sine 330 vol 0.3
  COMMAND oggenc -Q -o ${CMAKE_BINARY_DIR}/music.ogg ${CMAKE_BINARY_DIR}/music.wav
  COMMENT "Making eight seconds of music for the template")
vrel_add_web_show(new-show "new show" ${CMAKE_BINARY_DIR}/music.ogg@music.ogg)

# The test suite's programs (with the tests only: the package's build leaves them out).
if(VREL_BUILD_TESTS)
  # The loaders alone, run by node on the files it is given: the browser's verdicts on damaged files.
  add_executable(load-verdict tests/programs/load-verdict.cpp)
  target_link_libraries(load-verdict PRIVATE vrel)
  target_link_options(load-verdict PRIVATE -sNODERAWFS=1)
  add_executable(row-table tests/programs/row-table.cpp)
  target_link_libraries(row-table PRIVATE vrel)
  target_link_options(row-table PRIVATE -sNODERAWFS=1)
  # The drawing layer's checks, as a page that reports them and ends with the number that failed.
  add_executable(layer-check tests/programs/layer-check.cpp)
  target_link_libraries(layer-check PRIVATE vrel)
  vrel_add_web_show(layer-check "layer check" /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@fonts/DejaVuSans.ttf)
endif()

# The install: the framework and its decoders, with what find_package(vrel) needs under emscripten.
set(VREL_WEB_DIR lib/vrel/web)
configure_file(cmake/vrelWebPackage.cmake.in ${CMAKE_BINARY_DIR}/vrelWebPackage.cmake @ONLY)
install(TARGETS vrel ARCHIVE DESTINATION ${VREL_WEB_DIR})
install(FILES ${decoder_archives} ${CMAKE_BINARY_DIR}/vrelWebPackage.cmake ${VREL_DECODERS}/versions DESTINATION ${VREL_WEB_DIR})
# emcmake looks for packages only under emscripten's sysroot: the install leaves there, at the
# prefix's place, files that hand over to the package in the prefix. Where the sysroot cannot be
# written, find_package(vrel NO_CMAKE_FIND_ROOT_PATH) still finds it, and the install says so.
foreach(forwarded vrelConfig.cmake vrelConfigVersion.cmake)
  set(VREL_FORWARDED ${forwarded})
  configure_file(cmake/vrelEmscriptenForward.cmake.in ${CMAKE_BINARY_DIR}/forward/${forwarded} @ONLY)
endforeach()
install(CODE "
  set(forward \"\$ENV{DESTDIR}${EMSCRIPTEN_SYSROOT}\${CMAKE_INSTALL_PREFIX}/lib/cmake/vrel\")
  execute_process(COMMAND \"${CMAKE_COMMAND}\" -E make_directory \"\${forward}\" RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed)
    execute_process(COMMAND \"${CMAKE_COMMAND}\" -E copy ${CMAKE_BINARY_DIR}/forward/vrelConfig.cmake
                            ${CMAKE_BINARY_DIR}/forward/vrelConfigVersion.cmake \"\${forward}\" RESULT_VARIABLE failed ERROR_QUIET)
  endif()
  if(failed)
    message(WARNING \"\${forward} cannot be written: under emcmake, find_package(vrel NO_CMAKE_FIND_ROOT_PATH) finds this install\")
  else()
    message(STATUS \"Installing: \${forward}/vrelConfig.cmake (where emcmake looks for vrel)\")
  endif()")

# shader-show: its shader and the template's music as its assets, its tracks registered for its shaders.
include(cmake/vrelTracks.cmake)
add_executable(shader-show examples/shader-show/main.cpp)
target_link_libraries(shader-show PRIVATE vrel)
vrel_add_tracks(shader-show examples/shader-show/show.tracks)
vrel_add_web_show(shader-show "shader show" ${CMAKE_BINARY_DIR}/music.ogg@music.ogg
                  ${CMAKE_SOURCE_DIR}/examples/shader-show/scene.frag@scene.frag
                  ${CMAKE_SOURCE_DIR}/examples/shader-show/noise.glsl@noise.glsl)
