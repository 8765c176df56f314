# Packs the release: run by the dist target as
#   cmake -DBIN=... -DOUT=... -DVERSION=... -DOBJCOPY=... -DSOURCE=... -P make_dist.cmake
# BIN holds the built uRekko.exe and rekko-gif.exe. Writes into OUT:
#   uRekko-VERSION-win64.zip     the two programs stripped, README.txt and LICENSE (CRLF)
#   uRekko-VERSION-win64/        the same files unpacked
#   uRekko-VERSION-win64-debug/  the programs' debug information, which the stripped programs
#                                name in their .gnu_debuglink section, for a debugger
set(name uRekko-${VERSION}-win64)
set(stage ${OUT}/${name})
set(debug ${OUT}/${name}-debug)
file(REMOVE_RECURSE ${stage} ${debug} ${OUT}/${name}.zip)
file(MAKE_DIRECTORY ${stage} ${debug})

foreach(program uRekko.exe rekko-gif.exe)
  execute_process(
    COMMAND ${OBJCOPY} --only-keep-debug ${BIN}/${program} ${debug}/${program}.debug
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(
    COMMAND ${OBJCOPY} --strip-all --add-gnu-debuglink=${debug}/${program}.debug
            ${BIN}/${program} ${stage}/${program}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Notepad's line ends. The guide names the version.
set(REKKO_VERSION_TEXT ${VERSION})
configure_file(${SOURCE}/release/README.txt.in ${stage}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${SOURCE}/LICENSE ${stage}/LICENSE @ONLY NEWLINE_STYLE CRLF)

# The files at the top of the archive, each with the same fixed time, so that the same
# programs give the same archive.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT}/${name}.zip --format=zip "--mtime=2000-01-01 00:00:00 UTC"
          uRekko.exe rekko-gif.exe README.txt LICENSE
  WORKING_DIRECTORY ${stage}
  COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Release: ${OUT}/${name}.zip")
