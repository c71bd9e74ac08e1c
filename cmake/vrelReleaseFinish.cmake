# Makes a release (vrel_add_release): each program stripped, its assets packed in by vrel-pack, the
# notes, the archive; each size said. Run with -DPROGRAM -DNAME -DTITLE -DFOLDER -DARCHIVE -DPACK -DSTRIP
# -DLIMIT -DASSETS (FILE@NAME entries joined by |), and -DWINDOWS_PROGRAM -DWINDOWS_STRIP for the
# Windows program ("" for none).
file(REMOVE_RECURSE "${FOLDER}")
file(REMOVE "${ARCHIVE}") # a release refused (over its limit, an asset gone) leaves no earlier archive to be taken for it
file(MAKE_DIRECTORY "${FOLDER}")
string(REPLACE "|" ";" assets "${ASSETS}")
set(limit_argument "")
if(LIMIT GREATER 0)
  set(limit_argument --limit ${LIMIT})
endif()

# FOLDER/out: the program stripped by strip (copied as it is where that fails), the assets packed in.
function(pack program strip out)
  set(stripped "${FOLDER}/.${out}.stripped")
  set(failed 1)
  if(strip)
    execute_process(COMMAND "${strip}" -o "${stripped}" "${program}" RESULT_VARIABLE failed)
  endif()
  if(failed)
    file(COPY_FILE "${program}" "${stripped}")
  endif()
  execute_process(COMMAND "${PACK}" "${stripped}" "${FOLDER}/${out}" ${limit_argument} ${assets}
                  OUTPUT_VARIABLE said ERROR_VARIABLE refused RESULT_VARIABLE failed)
  file(REMOVE "${stripped}")
  if(failed)
    message(FATAL_ERROR "${refused}")
  endif()
  message(STATUS "${said}")
endfunction()

function(kibibytes file out)
  file(SIZE "${file}" bytes)
  math(EXPR kb "${bytes} / 1024")
  set(${out} ${kb} PARENT_SCOPE)
endfunction()

pack("${PROGRAM}" "${STRIP}" "${NAME}")
kibibytes("${FOLDER}/${NAME}" program_kb)
set(programs "${NAME}")
set(sizes "${NAME} for Linux x86-64: ${program_kb} KiB, its music and pictures inside.\n")
set(windows_lines "")
if(WINDOWS_PROGRAM)
  pack("${WINDOWS_PROGRAM}" "${WINDOWS_STRIP}" "${NAME}.exe")
  kibibytes("${FOLDER}/${NAME}.exe" windows_kb)
  list(APPEND programs "${NAME}.exe")
  string(APPEND sizes "${NAME}.exe for Windows x86-64: ${windows_kb} KiB, the same; --capture finds ffmpeg.exe beside it or on PATH.\n")
  set(windows_lines "\n  ${NAME}.exe [the same options]   on Windows (OpenGL 3.3)\n")
endif()
file(WRITE "${FOLDER}/${NAME}.txt"
"${TITLE}

  ./${NAME}                 full screen, until the show ends (Escape quits)
  ./${NAME} --window        in a window
  ./${NAME} --capture show.mp4 [--size 1920x1080] [--fps 60]   the show to a video (needs ffmpeg)
  ./${NAME} --png frames    every frame as a PNG picture, in the folder frames
  ./${NAME} --help          every option
${windows_lines}
${sizes}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${ARCHIVE}" --format=zip ${programs} "${NAME}.txt"
                WORKING_DIRECTORY "${FOLDER}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot write ${ARCHIVE}")
endif()
kibibytes("${ARCHIVE}" archive_kb)
message(STATUS "${ARCHIVE}: ${archive_kb} KiB")
