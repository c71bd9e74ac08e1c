# vrel_add_web_show(TARGET TITLE [MAX_PIXEL_RATIO R] ASSET...): makes the show TARGET a web page titled
# TITLE, beside the program's own .js and .wasm (its output folder and name, OUTPUT_NAME included):
# NAME.html, its assets packed into NAME.data where the show reads them, and the same page as one
# folder NAME-web/ (index.html and its files) and one archive NAME-web.zip, as game hosting sites take
# them. An ASSET is a file named as the show opens it, relative to the folder of the CMakeLists.txt
# (music.ogg, assets/logo@2x.png), or "FILE@WHERE" for a file kept elsewhere (split at the last @
# unless the whole is a file). A changed asset is packed again on the next build, and the page asks
# for every file by its contents' hash, so a visitor's browser never shows an older build from its
# cache. MAX_PIXEL_RATIO caps the device pixels a CSS pixel gets (the page draws in the screen's own
# pixels; 1 spares a slow GPU). Configured for the PC, the call does nothing: one CMakeLists.txt builds both.
if(NOT VREL_WEB_PAGE_TEMPLATE)
  set(VREL_WEB_PAGE_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/web-page.html") # installed beside this file
endif()
set(VREL_WEB_FINISH "${CMAKE_CURRENT_LIST_DIR}/vrelWebFinish.cmake")

# An optimised link runs emscripten's optimiser, which needs node's acorn module: Debian keeps it in
# /usr/share/nodejs, where a node that is not Debian's does not look. Found now, or named now, rather
# than deep in the link.
function(_vrel_web_find_acorn)
  list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 node) # emcmake's node, with options of its own after it
  if(NOT node)
    find_program(node NAMES node nodejs)
  endif()
  execute_process(COMMAND "${node}" -e "require('acorn')" RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
  if(NOT missing)
    return()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env NODE_PATH=/usr/share/nodejs "${node}" -e "require('acorn')"
                  RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
  if(missing)
    message(FATAL_ERROR "emscripten's optimiser needs node's acorn module, which ${node} does not find: "
                        "install Debian's node-acorn, or set NODE_PATH to the folder that holds acorn")
  endif()
  set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs" PARENT_SCOPE)
endfunction()
if(EMSCRIPTEN AND NOT CMAKE_CXX_LINKER_LAUNCHER)
  _vrel_web_find_acorn()
endif()

# The asset's file (made absolute) and where the show finds it.
function(_vrel_web_asset asset file_out where_out)
  get_filename_component(whole "${asset}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_source_file_property(generated "${whole}" GENERATED)
  if(NOT EXISTS "${whole}" AND NOT generated AND asset MATCHES "^(.*)@([^@]*)$")
    set(file "${CMAKE_MATCH_1}")
    set(where "${CMAKE_MATCH_2}")
  else()
    set(file "${asset}")
    set(where "${asset}")
  endif()
  get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(${file_out} "${file}" PARENT_SCOPE)
  set(${where_out} "${where}" PARENT_SCOPE)
endfunction()

function(vrel_add_web_show target title)
  if(NOT EMSCRIPTEN)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 2 VREL_WEB "" "MAX_PIXEL_RATIO" "")
  set(VREL_PAGE_MAX_PIXEL_RATIO 4)
  if(DEFINED VREL_WEB_MAX_PIXEL_RATIO)
    if(NOT VREL_WEB_MAX_PIXEL_RATIO MATCHES "^[0-9]*\\.?[0-9]+$" OR VREL_WEB_MAX_PIXEL_RATIO EQUAL 0)
      message(FATAL_ERROR "vrel_add_web_show(${target}): MAX_PIXEL_RATIO ${VREL_WEB_MAX_PIXEL_RATIO} is not a number above 0")
    endif()
    set(VREL_PAGE_MAX_PIXEL_RATIO ${VREL_WEB_MAX_PIXEL_RATIO})
  endif()

  set(work "${CMAKE_CURRENT_BINARY_DIR}/${target}-page")
  set(packed "")
  set(files "")
  set(VREL_PAGE_SOUND false)
  foreach(asset ${VREL_WEB_UNPARSED_ARGUMENTS})
    _vrel_web_asset("${asset}" file where)
    get_source_file_property(generated "${file}" GENERATED)
    if(NOT EXISTS "${file}" AND NOT generated)
      message(FATAL_ERROR "vrel_add_web_show(${target}): ${file} does not exist: the page packs every asset the show reads")
    endif()
    if(where MATCHES "\\.([Oo][Gg][Gg]|[Oo][Gg][Aa]|[Ww][Aa][Vv])$")
      set(VREL_PAGE_SOUND true) # the page asks for a gesture where the browser wants one before sound
    endif()
    string(REPLACE "@" "@@" file_escaped "${file}")
    string(REPLACE "@" "@@" where_escaped "${where}")
    list(APPEND packed "${file_escaped}@${where_escaped}")
    list(APPEND files "${file}")
  endforeach()

  set(page_depends "")
  set(data_argument "")
  if(files)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_custom_command(
      OUTPUT "${work}/assets.data" "${work}/assets.data.js"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${work}"
      COMMAND Python3::Interpreter "${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py" "${work}/assets.data" --preload ${packed}
              "--js-output=${work}/assets.data.js"
      DEPENDS ${files}
      WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
      COMMENT "Packing the assets of ${target}'s page"
      VERBATIM)
    set(page_depends "${work}/assets.data" "${work}/assets.data.js")
    set(data_argument "-DDATA=${work}/assets.data")
  endif()

  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  string(REPLACE "&" "&amp;" title "${title}")
  string(REPLACE "<" "&lt;" title "${title}")
  string(REPLACE ">" "&gt;" title "${title}")
  string(REPLACE "\"" "&quot;" title "${title}")
  set(VREL_PAGE_TITLE "${title}")
  set(VREL_PAGE_FILES "@VREL_PAGE_FILES@") # the build's sizes and hashes, filled in after each build
  configure_file("${VREL_WEB_PAGE_TEMPLATE}" "${work}/page.html" @ONLY)
  add_custom_target(${target}-page ALL
    COMMAND ${CMAKE_COMMAND} "-DPAGE=${work}/page.html" "-DFOLDER=$<TARGET_FILE_DIR:${target}>"
            "-DNAME=$<TARGET_FILE_BASE_NAME:${target}>" ${data_argument} -P "${VREL_WEB_FINISH}"
    DEPENDS ${page_depends} "${work}/page.html" "${VREL_WEB_FINISH}"
    COMMENT "Finishing ${target}'s page"
    VERBATIM)
  add_dependencies(${target}-page ${target})
endfunction()
