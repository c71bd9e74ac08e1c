# What the framework's browser and Windows packages share, included by each with _vrel_prefix set to
# the install's prefix: the installed headers alone on the include path (the prefix's include folder may
# be /usr/include, whose other headers are the PC's), as _vrel_headers, and vrel::synctool (the PC's,
# which turns tables into compiled-in tracks).
set(_vrel_headers "${CMAKE_BINARY_DIR}/vrel-headers")
file(MAKE_DIRECTORY "${_vrel_headers}")
foreach(folder vrel sync)
  file(CREATE_LINK "${_vrel_prefix}/include/${folder}" "${_vrel_headers}/${folder}" SYMBOLIC)
endforeach()

add_executable(vrel::synctool IMPORTED)
set_target_properties(vrel::synctool PROPERTIES IMPORTED_LOCATION "${_vrel_prefix}/bin/synctool")
