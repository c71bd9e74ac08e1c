# The Windows build (cmake -DCMAKE_TOOLCHAIN_FILE=cmake/vrelMinGW.cmake -S . -B build-windows, which
# scripts/windows runs): the framework on the PC's platform layer, WGL under freeglut, with the PC's own
# libraries built for Windows from Debian's sources, linked into each program so it is one file. The
# run modes are playing, --capture and --png; authoring is the Linux build's. FBX is not read here.
# What the native build generates is taken from it: VREL_NATIVE_BUILD.
set(VREL_NATIVE_BUILD ${CMAKE_SOURCE_DIR}/build CACHE PATH "the native build whose generated sources the Windows build uses")
set(VREL_NATIVE_GENERATED ${VREL_NATIVE_BUILD}/generated)
set(VREL_SYNCTOOL ${VREL_NATIVE_BUILD}/synctool)

execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/cross-libraries windows OUTPUT_VARIABLE VREL_WINDOWS_LIBRARIES
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE libraries_failed)
if(libraries_failed)
  message(FATAL_ERROR "the Windows libraries could not be built (scripts/cross-libraries windows)")
endif()

# OpenGL past 1.1 through the driver: a definition of each function, made from mingw-w64's glext.h.
find_file(VREL_GLEXT_HEADER GL/glext.h REQUIRED)
set(VREL_WINDOWS_GENERATED ${CMAKE_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${VREL_WINDOWS_GENERATED}/win-gl-functions.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VREL_WINDOWS_GENERATED}
  COMMAND awk -f ${CMAKE_SOURCE_DIR}/cmake/vrelWindowsGL.awk ${VREL_GLEXT_HEADER} > ${VREL_WINDOWS_GENERATED}/win-gl-functions.cpp
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/vrelWindowsGL.awk ${VREL_GLEXT_HEADER}
  COMMENT "Defining OpenGL 1.2 to 3.3 for Windows" VERBATIM)

file(GLOB VREL_CROSS_SOURCES ${CMAKE_SOURCE_DIR}/source/cross/*.cpp)
list(REMOVE_ITEM VREL_CROSS_SOURCES ${CMAKE_SOURCE_DIR}/source/cross/vrel-fbx.cpp ${CMAKE_SOURCE_DIR}/source/cross/vrel-file.cpp)
add_library(vrel STATIC
  ${VREL_CROSS_SOURCES}
  ${VREL_NATIVE_GENERATED}/vrel-debugfont-data.cpp
  ${VREL_NATIVE_GENERATED}/vrel-ready-shaders.cpp
  ${VREL_NATIVE_GENERATED}/vrel-shader-snippets.cpp
  ${VREL_WINDOWS_GENERATED}/win-gl-functions.cpp
  sync/track.cpp sync/track-table.cpp sync/device.cpp sync/vrel-syncplayer.cpp
  source/pc/pc-platform.cpp source/pc/pc-glut-input.cpp source/pc/pc-assert.cpp source/pc/pc-sound.cpp
  source/pc/pc-music.cpp source/pc/pc-png.cpp
  source/modes/vrel-run.cpp source/modes/capture-mode.cpp source/modes/capture-output.cpp source/modes/png-writer.cpp
  source/modes/author-session.cpp source/modes/music-reload.cpp
  source/windows/win-gl.cpp source/windows/win-file.cpp source/windows/win-modes.cpp source/windows/win-video.cpp source/fbx-unavailable.cpp)
target_include_directories(vrel BEFORE PRIVATE ${VREL_WINDOWS_LIBRARIES}/include ${VREL_WINDOWS_LIBRARIES}/include/freetype2)
target_include_directories(vrel PUBLIC $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include> $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}>
                           PRIVATE ${CMAKE_SOURCE_DIR}/source)
# C99's printf (%zu) rather than the system's C runtime's.
set(VREL_WINDOWS_DEFINITIONS SYNC_PLAYER GL_SILENCE_DEPRECATION FREEGLUT_STATIC AL_LIBTYPE_STATIC WIN32_LEAN_AND_MEAN NOMINMAX
    _USE_MATH_DEFINES __USE_MINGW_ANSI_STDIO=1)
target_compile_definitions(vrel PUBLIC ${VREL_WINDOWS_DEFINITIONS})
target_compile_options(vrel PRIVATE ${VREL_WARNINGS})
set(VREL_WINDOWS_LIBRARY_FILES libpng.a libz.a libvorbisfile.a libvorbis.a libogg.a libsndfile.a libfreetype.a libfreeglut.a libopenal.a)
list(TRANSFORM VREL_WINDOWS_LIBRARY_FILES PREPEND ${VREL_WINDOWS_LIBRARIES}/lib/ OUTPUT_VARIABLE library_archives)
# A program of the GUI subsystem: no console window of its own (it writes to the one it was started from).
set(VREL_WINDOWS_SYSTEM_LIBRARIES opengl32 gdi32 winmm ole32 uuid shlwapi avrt -mwindows)
target_link_libraries(vrel PUBLIC ${library_archives} ${VREL_WINDOWS_SYSTEM_LIBRARIES})

# vantore and the template, as on the PC.
add_executable(vantore demo/main.cpp demo/demo.cpp demo/logo-scene.cpp demo/cube-scene.cpp demo/drawBox.cpp
               ${VREL_NATIVE_GENERATED}/sync_tracks.cpp)
target_include_directories(vantore PRIVATE demo ${VREL_NATIVE_GENERATED})
target_link_libraries(vantore PRIVATE vrel)

set(NEW_SHOW_TRACKS ${CMAKE_BINARY_DIR}/new-show-tracks)
add_custom_command(
  OUTPUT ${NEW_SHOW_TRACKS}/sync_tracks.h ${NEW_SHOW_TRACKS}/sync_tracks.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${NEW_SHOW_TRACKS}
  COMMAND ${VREL_SYNCTOOL} build ${CMAKE_SOURCE_DIR}/examples/new-show/show.tracks ${NEW_SHOW_TRACKS}/sync_tracks.h
          ${NEW_SHOW_TRACKS}/sync_tracks.cpp
  DEPENDS ${CMAKE_SOURCE_DIR}/examples/new-show/show.tracks)
add_executable(new-show examples/new-show/main.cpp examples/new-show/show.cpp ${NEW_SHOW_TRACKS}/sync_tracks.cpp)
target_include_directories(new-show PRIVATE ${NEW_SHOW_TRACKS})
target_link_libraries(new-show PRIVATE vrel)

# The install: the framework and its libraries, with what find_package(vrel) needs under the toolchain.
set(VREL_WINDOWS_DIR lib/vrel/windows)
configure_file(cmake/vrelWindowsPackage.cmake.in ${CMAKE_BINARY_DIR}/vrelWindowsPackage.cmake @ONLY)
install(TARGETS vrel ARCHIVE DESTINATION ${VREL_WINDOWS_DIR})
install(FILES ${library_archives} ${CMAKE_BINARY_DIR}/vrelWindowsPackage.cmake ${VREL_WINDOWS_LIBRARIES}/versions
        DESTINATION ${VREL_WINDOWS_DIR})
