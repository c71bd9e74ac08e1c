# The framework for programs that are one file, as a release holds them: linked with the PC's own
# libraries built from Debian's sources as static archives (scripts/cross-libraries), FBX left out.
#   Windows (cmake -DCMAKE_TOOLCHAIN_FILE=cmake/vrelMinGW.cmake -S . -B build-windows, which
#     scripts/release runs): the PC's platform layer, WGL under freeglut. The run modes are playing,
#     --capture and --png; authoring is the Linux build's.
#   Linux (cmake -DVREL_STANDALONE=ON -S . -B build-standalone, which scripts/release runs too): every run
#     mode, needing of the machine only its C and C++ runtimes, OpenGL and X11 (OpenAL Soft is linked in
#     and loads the sound output the machine has).
# Each builds vantore and the template as such programs. What the native build generates is taken from
# it: VREL_NATIVE_BUILD. Installed beside it (lib/vrel/windows, lib/vrel/linux), find_package(vrel)
# gives it to a release's builds (vrel_add_release).
set(VREL_NATIVE_BUILD ${CMAKE_SOURCE_DIR}/build CACHE PATH "the native build whose generated sources this build uses")
set(VREL_NATIVE_GENERATED ${VREL_NATIVE_BUILD}/generated)
set(VREL_SYNCTOOL ${VREL_NATIVE_BUILD}/synctool)
if(WIN32)
  set(VREL_STANDALONE_PLATFORM windows)
else()
  set(VREL_STANDALONE_PLATFORM linux)
endif()

execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/cross-libraries ${VREL_STANDALONE_PLATFORM} OUTPUT_VARIABLE VREL_LIBRARIES
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE libraries_failed)
if(libraries_failed)
  message(FATAL_ERROR "the ${VREL_STANDALONE_PLATFORM} libraries could not be built (scripts/cross-libraries ${VREL_STANDALONE_PLATFORM})")
endif()

file(GLOB VREL_CROSS_SOURCES ${CMAKE_SOURCE_DIR}/source/cross/*.cpp)
list(REMOVE_ITEM VREL_CROSS_SOURCES ${CMAKE_SOURCE_DIR}/source/cross/vrel-fbx.cpp)
set(VREL_STANDALONE_SOURCES
  ${VREL_CROSS_SOURCES}
  ${VREL_NATIVE_GENERATED}/vrel-debugfont-data.cpp
  ${VREL_NATIVE_GENERATED}/vrel-ready-shaders.cpp
  ${VREL_NATIVE_GENERATED}/vrel-shader-snippets.cpp
  sync/track.cpp sync/track-table.cpp sync/device.cpp sync/vrel-syncplayer.cpp
  source/pc/pc-platform.cpp source/pc/pc-glut-input.cpp source/pc/pc-assert.cpp source/pc/pc-sound.cpp
  source/pc/pc-music.cpp source/pc/pc-png.cpp
  source/modes/vrel-run.cpp source/modes/capture-mode.cpp source/modes/capture-output.cpp source/modes/png-writer.cpp
  source/modes/author-session.cpp source/modes/music-reload.cpp source/fbx-unavailable.cpp)
# C99's printf (%zu) on Windows rather than the system's C runtime's.
set(VREL_STANDALONE_DEFINITIONS SYNC_PLAYER GL_SILENCE_DEPRECATION FREEGLUT_STATIC AL_LIBTYPE_STATIC)
if(WIN32)
  # OpenGL past 1.1 through the driver: a definition of each function, made from mingw-w64's glext.h.
  find_file(VREL_GLEXT_HEADER GL/glext.h REQUIRED)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/generated/win-gl-functions.cpp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND awk -f ${CMAKE_SOURCE_DIR}/cmake/vrelWindowsGL.awk ${VREL_GLEXT_HEADER} > ${CMAKE_BINARY_DIR}/generated/win-gl-functions.cpp
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/vrelWindowsGL.awk ${VREL_GLEXT_HEADER}
    COMMENT "Defining OpenGL 1.2 to 3.3 for Windows" VERBATIM)
  list(REMOVE_ITEM VREL_STANDALONE_SOURCES ${CMAKE_SOURCE_DIR}/source/cross/vrel-file.cpp)
  list(APPEND VREL_STANDALONE_SOURCES ${CMAKE_BINARY_DIR}/generated/win-gl-functions.cpp source/windows/win-gl.cpp
       source/windows/win-file.cpp source/windows/win-modes.cpp source/windows/win-video.cpp)
  # GL/gl.h includes windows.h unless these two are given: with them, a show's or the framework's file
  # that includes a GL header gets none of windows.h's macros (DrawText, DrawState) renaming its words.
  list(APPEND VREL_STANDALONE_DEFINITIONS WIN32_LEAN_AND_MEAN NOMINMAX _USE_MATH_DEFINES __USE_MINGW_ANSI_STDIO=1
       "WINGDIAPI=__declspec(dllimport)" APIENTRY=__stdcall)
  # A program of the GUI subsystem: no console window of its own (it writes to the one it was started from).
  set(VREL_STANDALONE_SYSTEM_LIBRARIES opengl32 gdi32 winmm ole32 uuid shlwapi avrt -mwindows)
else()
  list(APPEND VREL_STANDALONE_SOURCES source/modes/author-mode.cpp source/modes/file-watch.cpp source/modes/track-editor.cpp
       source/modes/track-grid.cpp source/modes/timeline.cpp)
  find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
  find_package(X11 REQUIRED COMPONENTS Xi Xxf86vm Xrandr)
  find_package(Threads REQUIRED)
  set(VREL_STANDALONE_SYSTEM_LIBRARIES OpenGL::OpenGL OpenGL::GLX X11::X11 X11::Xi X11::Xxf86vm X11::Xrandr Threads::Threads dl m
      -static-libstdc++ -static-libgcc)
endif()

add_library(vrel STATIC ${VREL_STANDALONE_SOURCES})
target_include_directories(vrel SYSTEM BEFORE PRIVATE ${VREL_LIBRARIES}/include ${VREL_LIBRARIES}/include/freetype2)
target_include_directories(vrel PUBLIC $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include> $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}>
                           PRIVATE ${CMAKE_SOURCE_DIR}/source)
target_compile_definitions(vrel PUBLIC ${VREL_STANDALONE_DEFINITIONS})
target_compile_options(vrel PRIVATE ${VREL_WARNINGS})
set(VREL_LIBRARY_FILES libpng.a libz.a libvorbisfile.a libvorbis.a libogg.a libsndfile.a libfreetype.a libfreeglut.a libopenal.a)
list(TRANSFORM VREL_LIBRARY_FILES PREPEND ${VREL_LIBRARIES}/lib/ OUTPUT_VARIABLE library_archives)
target_link_libraries(vrel PUBLIC ${library_archives} ${VREL_STANDALONE_SYSTEM_LIBRARIES})

# vantore and the template, as on the PC.
include(cmake/vrelCrossShows.cmake)

# The install: the framework and its libraries, with what find_package(vrel) needs for a release.
set(VREL_STANDALONE_DIR lib/vrel/${VREL_STANDALONE_PLATFORM})
configure_file(cmake/vrelStandalonePackage.cmake.in ${CMAKE_BINARY_DIR}/vrelStandalonePackage.cmake @ONLY)
install(TARGETS vrel ARCHIVE DESTINATION ${VREL_STANDALONE_DIR})
install(FILES ${library_archives} ${CMAKE_BINARY_DIR}/vrelStandalonePackage.cmake ${VREL_LIBRARIES}/versions
        DESTINATION ${VREL_STANDALONE_DIR})
