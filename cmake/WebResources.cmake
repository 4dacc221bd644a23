# Script (cmake -P): builds the desktop build's resources (NATIVE) and copies them into
# the web build's resource root (DEST), dropping files that are gone from NATIVE. STAMP
# lists every file with its time and size and changes only when they do, so that the
# page (which packs the resources) is linked again only then.
cmake_policy(VERSION 3.25)
if(NOT EXISTS ${NATIVE}/CMakeCache.txt)
  message(FATAL_ERROR "the web build takes its art from the desktop build ${NATIVE}, which is not configured: "
                      "run cmake --preset release first")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${NATIVE} --target pebble-resources RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "building the art in ${NATIVE} failed")
endif()
file(GLOB_RECURSE wanted RELATIVE ${NATIVE}/Resources ${NATIVE}/Resources/*)
# The compressed textures stay out: they would make the download twelve times larger,
# and few desktop browsers sample ASTC; the page reads the PNGs.
list(FILTER wanted EXCLUDE REGEX "\\.astc\\.ktx$")
file(GLOB_RECURSE present RELATIVE ${DEST} ${DEST}/*)
foreach(file ${present})
  if(NOT file IN_LIST wanted)
    file(REMOVE ${DEST}/${file})
  endif()
endforeach()
file(COPY ${NATIVE}/Resources/ DESTINATION ${DEST} PATTERN "*.astc.ktx" EXCLUDE)

set(manifest "")
foreach(file ${wanted})
  file(TIMESTAMP ${NATIVE}/Resources/${file} time "%s" UTC)
  file(SIZE ${NATIVE}/Resources/${file} size)
  string(APPEND manifest "${file} ${time} ${size}\n")
endforeach()
file(WRITE ${STAMP}.new "${manifest}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${STAMP}.new ${STAMP})
