# The browser build (emscripten: emcmake cmake -S . -B build-web, which scripts/web runs): the framework
# on the web platform layer, and the shows of this tree as pages. What the native build generates (the
# debug font's data, the show's compiled-in tracks, synctool, the assets) is taken from it: VREL_NATIVE_BUILD.
set(VREL_NATIVE_BUILD ${CMAKE_SOURCE_DIR}/build CACHE PATH "the native build whose generated sources the web build uses")
set(VREL_NATIVE_GENERATED ${VREL_NATIVE_BUILD}/generated)
set(VREL_SYNCTOOL ${VREL_NATIVE_BUILD}/synctool)

# Debian's stb headers, alone on the include path (the rest of /usr/include is the host's).
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/stb-include)
file(CREATE_LINK /usr/include/stb ${CMAKE_BINARY_DIR}/stb-include/stb SYMBOLIC)

file(GLOB VREL_CROSS_SOURCES ${CMAKE_SOURCE_DIR}/source/cross/*.cpp)
list(REMOVE_ITEM VREL_CROSS_SOURCES ${CMAKE_SOURCE_DIR}/source/cross/vrel-fbx.cpp) # assimp is not built for the browser
add_library(vrel STATIC
  ${VREL_CROSS_SOURCES}
  ${VREL_NATIVE_GENERATED}/vrel-debugfont-data.cpp
  sync/track.cpp sync/device.cpp sync/vrel-syncplayer.cpp
  source/pc/pc-platform.cpp source/pc/pc-glut-input.cpp source/pc/pc-assert.cpp source/pc/pc-music.cpp source/pc/pc-sound.cpp
  source/web/web-run.cpp source/web/web-png.cpp source/web/web-fbx.cpp source/web/web-vorbisfile.cpp source/web/web-random.cpp
  source/web/web-stb.c)
# The web's own headers (libvorbisfile's and libsndfile's interfaces on stb_vorbis and on nothing) come first.
target_include_directories(vrel BEFORE PUBLIC ${CMAKE_SOURCE_DIR}/source/web/include)
target_include_directories(vrel PUBLIC ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR} PRIVATE ${CMAKE_SOURCE_DIR}/source
                           ${CMAKE_BINARY_DIR}/stb-include)
target_compile_definitions(vrel PUBLIC SYNC_PLAYER GL_SILENCE_DEPRECATION)
set_source_files_properties(source/web/web-stb.c PROPERTIES COMPILE_OPTIONS "-w") # stb's own warnings are not ours
target_compile_options(vrel PRIVATE ${VREL_WARNINGS})
target_link_options(vrel PUBLIC -sLEGACY_GL_EMULATION=1 -lglut -lopenal -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
                    "-sEXPORTED_FUNCTIONS=_main,_vrel_WebState" "-sEXPORTED_RUNTIME_METHODS=callMain,ccall")

# vrel_add_web_show(TARGET PAGE_TITLE FILE...): TARGET.js with the files preloaded (as "path@where"),
# and TARGET.html, the page that starts it ("click to start" where the browser wants a gesture first).
function(vrel_add_web_show target title)
  set(preloads "")
  foreach(file ${ARGN})
    list(APPEND preloads "SHELL:--preload-file ${file}") # one option each: CMake folds repeated options together
  endforeach()
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE ${preloads})
  set(VREL_PAGE_SCRIPT ${target}.js)
  set(VREL_PAGE_TITLE ${title})
  configure_file(${CMAKE_SOURCE_DIR}/source/web/web-page.html ${CMAKE_BINARY_DIR}/${target}.html @ONLY)
endfunction()

# vantore: the show, its assets where it reads them.
add_executable(vantore demo/main.cpp demo/demo.cpp demo/logo-scene.cpp demo/cube-scene.cpp demo/drawBox.cpp
               ${VREL_NATIVE_GENERATED}/sync_tracks.cpp)
target_include_directories(vantore PRIVATE demo ${VREL_NATIVE_GENERATED})
target_link_libraries(vantore PRIVATE vrel)
vrel_add_web_show(vantore vantore ${CMAKE_SOURCE_DIR}/assets/tessarun_thx.ogg@assets/tessarun_thx.ogg
                  ${CMAKE_SOURCE_DIR}/assets/zuva_logo.png@assets/zuva_logo.png)

# new-show: the template, with its table compiled in and eight seconds of music made here.
set(NEW_SHOW_TRACKS ${CMAKE_BINARY_DIR}/new-show-tracks)
add_custom_command(
  OUTPUT ${NEW_SHOW_TRACKS}/sync_tracks.h ${NEW_SHOW_TRACKS}/sync_tracks.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${NEW_SHOW_TRACKS}
  COMMAND ${VREL_SYNCTOOL} build ${CMAKE_SOURCE_DIR}/examples/new-show/show.tracks ${NEW_SHOW_TRACKS}/sync_tracks.h
          ${NEW_SHOW_TRACKS}/sync_tracks.cpp
  DEPENDS ${CMAKE_SOURCE_DIR}/examples/new-show/show.tracks)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/music.ogg
  COMMAND sox -n -r 44100 -b 16 -c 2 ${CMAKE_BINARY_DIR}/music.wav synth 8 sine 220 sine 330 vol 0.3
  COMMAND oggenc -Q -o ${CMAKE_BINARY_DIR}/music.ogg ${CMAKE_BINARY_DIR}/music.wav
  COMMENT "Making eight seconds of music for the template")
add_executable(new-show examples/new-show/main.cpp examples/new-show/show.cpp ${NEW_SHOW_TRACKS}/sync_tracks.cpp
               ${CMAKE_BINARY_DIR}/music.ogg)
target_include_directories(new-show PRIVATE ${NEW_SHOW_TRACKS})
target_link_libraries(new-show PRIVATE vrel)
vrel_add_web_show(new-show new-show ${CMAKE_BINARY_DIR}/music.ogg@music.ogg)
