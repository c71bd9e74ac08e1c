# The fuzz build's decoders: the PC's libraries and assimp's FBX importer, compiled from Debian's
# sources of the installed versions with libFuzzer's coverage and AddressSanitizer
# (scripts/cross-libraries fuzz), in place of the system's uninstrumented ones, so that the fuzzers'
# coverage reaches into them. Sets VREL_DECODERS, which the framework links.
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/cross-libraries fuzz OUTPUT_VARIABLE VREL_FUZZ_LIBRARIES
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE libraries_failed)
if(libraries_failed)
  message(FATAL_ERROR "the fuzzers' instrumented decoders could not be built (scripts/cross-libraries fuzz)")
endif()
add_library(vrel_fuzz_decoders INTERFACE)
target_include_directories(vrel_fuzz_decoders BEFORE INTERFACE ${VREL_FUZZ_LIBRARIES}/include ${VREL_FUZZ_LIBRARIES}/include/freetype2)
set(archives assimp sndfile vorbisfile vorbis ogg freetype png z)
list(TRANSFORM archives REPLACE "(.+)" "${VREL_FUZZ_LIBRARIES}/lib/lib\\1.a")
target_link_libraries(vrel_fuzz_decoders INTERFACE ${archives} PkgConfig::MINIZIP)
set(VREL_DECODERS vrel_fuzz_decoders)
