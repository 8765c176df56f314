# The dist target: the release zip of the Windows programs (cmake/make_dist.cmake), written to
# REKKO_DIST_DIR. The programs are those of this build (optimised, with debug information that
# the release keeps apart), so the zip holds exactly what the tests ran.
set(REKKO_DIST_DIR ${PROJECT_BINARY_DIR}/dist CACHE PATH "Where make dist writes the release")
set(REKKO_DIST_ZIP ${REKKO_DIST_DIR}/uRekko-${REKKO_VERSION_TEXT}-win64.zip)
add_custom_target(dist
  COMMAND ${CMAKE_COMMAND} -DBIN=$<TARGET_FILE_DIR:uRekko> -DOUT=${REKKO_DIST_DIR}
          -DVERSION=${REKKO_VERSION_TEXT} -DOBJCOPY=${CMAKE_OBJCOPY} -DSOURCE=${PROJECT_SOURCE_DIR}
          -P ${PROJECT_SOURCE_DIR}/cmake/make_dist.cmake
  DEPENDS uRekko rekko-gif
  VERBATIM)
