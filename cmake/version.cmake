# The one version of both programs, taken from project(VERSION): their version resources, the
# manifest, rekko-gif --version and the release's name come from here, and the About box reads
# it back from the version resource.
#
# REKKO_VERSION_TEXT is the version as the About box shows it: major.minor, then the third part
# when it or the fourth is not 0, then the fourth when it is not 0 (1.2.0.0 is "1.2", 1.2.3.0
# "1.2.3", 1.2.0.4 "1.2.0.4"), so every place names the version alike.
set(REKKO_VERSION_PARTS "")
foreach(name MAJOR MINOR PATCH TWEAK)
  set(part "${PROJECT_VERSION_${name}}")
  if(part STREQUAL "")
    set(part 0)
  endif()
  list(APPEND REKKO_VERSION_PARTS ${part})
endforeach()
list(GET REKKO_VERSION_PARTS 0 REKKO_VERSION_MAJOR)
list(GET REKKO_VERSION_PARTS 1 REKKO_VERSION_MINOR)
list(GET REKKO_VERSION_PARTS 2 REKKO_VERSION_THIRD)
list(GET REKKO_VERSION_PARTS 3 REKKO_VERSION_FOURTH)

set(REKKO_VERSION_TEXT "${REKKO_VERSION_MAJOR}.${REKKO_VERSION_MINOR}")
if(NOT REKKO_VERSION_FOURTH EQUAL 0)
  string(APPEND REKKO_VERSION_TEXT ".${REKKO_VERSION_THIRD}.${REKKO_VERSION_FOURTH}")
elseif(NOT REKKO_VERSION_THIRD EQUAL 0)
  string(APPEND REKKO_VERSION_TEXT ".${REKKO_VERSION_THIRD}")
endif()
# All four parts, for the manifest's assembly version.
string(JOIN "." REKKO_VERSION_FULL ${REKKO_VERSION_PARTS})

# rekko_version.h for the resource scripts and rekko-gif, in the build's generated folder.
set(REKKO_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/rekko_version.h.in ${REKKO_GENERATED_DIR}/rekko_version.h
               @ONLY)
