# Finishes a show's page after each build (run by vrel_add_web_show's NAME-page target):
#   cmake -DPAGE=page.html -DFOLDER=DIR -DNAME=NAME [-DDATA=assets.data] -P vrelWebFinish.cmake
# Copies the packed assets beside the program (DIR/NAME.js and NAME.wasm) as NAME.data and
# NAME.data.js, writes DIR/NAME.html with each file's size and hash (the page shows one bar for all
# their bytes and asks for each by its hash), and the same page as DIR/NAME-web/index.html with its
# files and as DIR/NAME-web.zip.
set(names "${NAME}.js" "${NAME}.wasm")
if(DATA)
  file(COPY_FILE "${DATA}" "${FOLDER}/${NAME}.data" ONLY_IF_DIFFERENT)
  file(COPY_FILE "${DATA}.js" "${FOLDER}/${NAME}.data.js" ONLY_IF_DIFFERENT)
  list(APPEND names "${NAME}.data" "${NAME}.data.js")
endif()

set(entries "")
foreach(role script wasm data dataScript)
  list(LENGTH names count)
  if(count EQUAL 0)
    string(APPEND entries "\"${role}\": null, ")
    continue()
  endif()
  list(POP_FRONT names name)
  file(SIZE "${FOLDER}/${name}" bytes)
  file(SHA256 "${FOLDER}/${name}" hash)
  string(SUBSTRING "${hash}" 0 16 version)
  string(APPEND entries "\"${role}\": {\"name\": \"${name}\", \"bytes\": ${bytes}, \"version\": \"${version}\"}, ")
  list(APPEND packaged "${name}")
endforeach()
string(REGEX REPLACE ", $" "" entries "${entries}")

file(READ "${PAGE}" page)
string(REPLACE "@VREL_PAGE_FILES@" "{${entries}}" page "${page}")
file(WRITE "${FOLDER}/${NAME}.html.new" "${page}")
configure_file("${FOLDER}/${NAME}.html.new" "${FOLDER}/${NAME}.html" COPYONLY) # written only when it changed
file(REMOVE "${FOLDER}/${NAME}.html.new")

# One folder, one archive: the page as index.html with its files.
set(single "${FOLDER}/${NAME}-web")
file(REMOVE_RECURSE "${single}")
file(MAKE_DIRECTORY "${single}")
file(COPY_FILE "${FOLDER}/${NAME}.html" "${single}/index.html")
foreach(name ${packaged})
  file(COPY_FILE "${FOLDER}/${name}" "${single}/${name}")
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${FOLDER}/${NAME}-web.zip" --format=zip --mtime=2000-01-01 index.html ${packaged}
                WORKING_DIRECTORY "${single}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the page's archive ${FOLDER}/${NAME}-web.zip could not be written")
endif()
