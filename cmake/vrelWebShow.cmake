# vrel_add_web_show(TARGET TITLE ASSET...): makes the show TARGET a web page, TARGET.html, titled
# TITLE, with its assets packed into TARGET.data where the show reads them. An ASSET is a file named
# as the show opens it, relative to the folder of the CMakeLists.txt (music.ogg, assets/logo.png), or
# "FILE@WHERE" for a file kept elsewhere. A changed asset is packed again on the next build.
# Configured for the PC, the call does nothing: the same CMakeLists.txt builds both.
if(NOT VREL_WEB_PAGE_TEMPLATE)
  set(VREL_WEB_PAGE_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/web-page.html") # installed beside this file
endif()

function(vrel_add_web_show target title)
  if(NOT EMSCRIPTEN)
    return()
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(packed "")
  set(files "")
  foreach(asset ${ARGN})
    if(asset MATCHES "^(.*)@(.*)$")
      set(file "${CMAKE_MATCH_1}")
      set(where "${CMAKE_MATCH_2}")
    else()
      set(file "${asset}")
      set(where "${asset}")
    endif()
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_source_file_property(generated "${file}" GENERATED)
    if(NOT EXISTS "${file}" AND NOT generated)
      message(FATAL_ERROR "vrel_add_web_show(${target}): ${file} does not exist: the page packs every asset the show reads")
    endif()
    list(APPEND packed "${file}@${where}")
    list(APPEND files "${file}")
  endforeach()

  set(page "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  add_custom_command(
    OUTPUT "${page}.data" "${page}.data.js"
    COMMAND Python3::Interpreter "${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py" "${page}.data" --preload ${packed}
            "--js-output=${page}.data.js"
    DEPENDS ${files}
    WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
    COMMENT "Packing the assets of ${target}'s page"
    VERBATIM)
  add_custom_target(${target}-assets ALL DEPENDS "${page}.data" "${page}.data.js")
  add_dependencies(${target} ${target}-assets)

  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  set(VREL_PAGE_SCRIPT "${target}.js")
  set(VREL_PAGE_DATA "${target}.data")
  set(VREL_PAGE_DATA_SCRIPT "${target}.data.js")
  string(REPLACE "&" "&amp;" title "${title}")
  string(REPLACE "<" "&lt;" title "${title}")
  string(REPLACE ">" "&gt;" title "${title}")
  string(REPLACE "\"" "&quot;" title "${title}")
  set(VREL_PAGE_TITLE "${title}")
  configure_file("${VREL_WEB_PAGE_TEMPLATE}" "${page}.html" @ONLY)
endfunction()
