# Makes a release (vrel_add_release): the program stripped, its assets packed in by vrel-pack, the
# notes, the archive; each size said. Run with -DPROGRAM -DNAME -DTITLE -DFOLDER -DARCHIVE -DPACK -DSTRIP
# -DLIMIT -DASSETS (FILE@NAME entries joined by |).
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
set(stripped "${FOLDER}/.${NAME}.stripped")
if(STRIP)
  execute_process(COMMAND "${STRIP}" -o "${stripped}" "${PROGRAM}" RESULT_VARIABLE failed)
else()
  set(failed 1)
endif()
if(failed)
  file(COPY_FILE "${PROGRAM}" "${stripped}")
endif()
string(REPLACE "|" ";" assets "${ASSETS}")
set(limit_argument "")
if(LIMIT GREATER 0)
  set(limit_argument --limit ${LIMIT})
endif()
execute_process(COMMAND "${PACK}" "${stripped}" "${FOLDER}/${NAME}" ${limit_argument} ${assets}
                OUTPUT_VARIABLE said ERROR_VARIABLE refused RESULT_VARIABLE failed)
file(REMOVE "${stripped}")
if(failed)
  message(FATAL_ERROR "${refused}")
endif()
message(STATUS "${said}")

file(SIZE "${FOLDER}/${NAME}" program_bytes)
math(EXPR program_kb "${program_bytes} / 1024")
file(WRITE "${FOLDER}/${NAME}.txt"
"${TITLE}

  ./${NAME}                 full screen, until the show ends (Escape quits)
  ./${NAME} --window        in a window
  ./${NAME} --capture show.mp4 [--size 1920x1080] [--fps 60]   the show to a video (needs ffmpeg)
  ./${NAME} --png frames    every frame as a PNG picture, in the folder frames
  ./${NAME} --help          every option

${NAME} for Linux x86-64: ${program_kb} KiB, its music and pictures inside.
")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${ARCHIVE}" --format=zip "${NAME}" "${NAME}.txt"
                WORKING_DIRECTORY "${FOLDER}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot write ${ARCHIVE}")
endif()
file(SIZE "${ARCHIVE}" archive_bytes)
math(EXPR archive_kb "${archive_bytes} / 1024")
message(STATUS "${ARCHIVE}: ${archive_kb} KiB")
