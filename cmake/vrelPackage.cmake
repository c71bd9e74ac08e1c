# The framework as a Debian package, vrel-dev, made by CPack's DEB generator (scripts/package):
# what the install holds (library, headers, CMake package, vrel.pc, synctool), the browser build's
# and Windows builds' installs where they have been built beside this one (build-web by scripts/web,
# build-windows and build-standalone by scripts/release), the guide and the
# examples (the new-show template, the framework tour, the scene viewer, the shader show, instances) as documentation, a
# copyright file and a changelog.
set(VREL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vrel-dev)
install(FILES docs/guide.md docs/editor.png docs/grid.png docs/interpolation.svg docs/interpolation.tracks packaging/copyright DESTINATION ${VREL_DOC_DIR}) # with the pictures the guide shows
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vrel-dev)
# Every example, each building against the install on its own (the tour with its drawn sprite sheet).
install(DIRECTORY examples/new-show examples/shader-show examples/framework-tour examples/scene-viewer examples/instances DESTINATION ${VREL_DOC_DIR}/examples)
install(FILES ${CMAKE_BINARY_DIR}/examples/tour-sprites.png DESTINATION ${VREL_DOC_DIR}/examples/framework-tour)
configure_file(packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
execute_process(COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/packaging/changelog
                OUTPUT_FILE ${CMAKE_BINARY_DIR}/packaging/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${VREL_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vrel-dev)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # vrel-dev_<version>_<architecture>.deb
set(CPACK_PACKAGE_CONTACT "the vantore developers <developers@vantore.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small demo framework: OpenGL, OpenAL and music-synced tracks")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "vrel is a small framework for real-time audiovisual shows: a GLUT
runtime with a 16 ms tick, an OpenGL 3.3 drawing layer with shaders
and post passes, Ogg and WAV music on OpenAL, PNG images, bitmap and
TrueType fonts, meshes on the GPU and scenes with FBX
import, a debug menu, and sync tracks driven by the music's playback
position. Every show built on it can be authored live against its
track table and captured frame by frame to video. This package holds
the static library, its headers, a CMake package (find_package(vrel)),
vrel.pc, synctool, the framework built for the browser (with
emscripten, find_package(vrel) makes any show a web page) and for
Windows (with mingw-w64, a show's release holds a Windows program), a
template show and the examples' sources.")
# The -dev packages the CMake package and vrel.pc find again; synctool's shared libraries are added
# by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libgl-dev, freeglut3-dev, libx11-dev, libopenal-dev, libvorbis-dev, libogg-dev, libsndfile1-dev, libpng-dev, zlib1g-dev, libassimp-dev, libfreetype-dev, pkg-config")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg") # every show's --capture runs it to make the video
# What builds a show's web page, and a release's Windows program (and plays it here).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "emscripten, g++-mingw-w64-x86-64-posix, wine")
set(CPACK_STRIP_FILES ON)
# Read when CPack runs: the browser and Windows builds join the package if they are there by then.
set(VREL_WEB_BUILD ${CMAKE_SOURCE_DIR}/build-web CACHE PATH "the browser build the package takes in")
set(VREL_WINDOWS_BUILD ${CMAKE_SOURCE_DIR}/build-windows CACHE PATH "the Windows build the package takes in")
set(VREL_STANDALONE_BUILD ${CMAKE_SOURCE_DIR}/build-standalone CACHE PATH "the one-file Linux build the package takes in")
configure_file(cmake/vrelPackageProjects.cmake.in ${CMAKE_BINARY_DIR}/packaging/projects.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/packaging/projects.cmake)
include(CPack)
