# vantore and the template on a cross build's framework (the browser's, a release build's): their
# tracks compiled in by the native build's synctool (VREL_SYNCTOOL), the show's generated sources taken
# from the native build (VREL_NATIVE_GENERATED).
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
