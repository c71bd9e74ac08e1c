# vrel_add_tracks(TARGET TABLE): turns a track table into sync_tracks.h and sync_tracks.cpp at build
# time, compiles them into TARGET with the header on its path, and registers the tracks and the
# table's path in TARGET, which is what the show's --author mode edits. TARGET must be the program
# itself: the registration runs from a static initialiser, which a static library would leave out.
# VREL_SYNCTOOL names the synctool to run (the installed package sets it).
function(vrel_add_tracks target table)
  get_filename_component(table "${table}" ABSOLUTE)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}-tracks")
  add_custom_command(
    OUTPUT "${out}/sync_tracks.h" "${out}/sync_tracks.cpp" "${out}/sync_track_registry.cpp"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${out}"
    COMMAND ${VREL_SYNCTOOL} build "${table}" "${out}/sync_tracks.h" "${out}/sync_tracks.cpp"
    COMMAND ${VREL_SYNCTOOL} registry "${table}" "${out}/sync_track_registry.cpp"
    DEPENDS "${table}" ${VREL_SYNCTOOL}
    COMMENT "Compiling in the tracks of ${table}")
  target_sources(${target} PRIVATE "${out}/sync_tracks.cpp" "${out}/sync_track_registry.cpp")
  target_include_directories(${target} PRIVATE "${out}")
endfunction()
