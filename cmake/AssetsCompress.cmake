# Script (cmake -P) that makes the ASTC 4x4 version of one image: its premultiplied
# mipmap levels (TOOL levels), each compressed by astcenc on the build machine (ASTCENC),
# then gathered into KTX (TOOL ktx). TOOL is the pebble-texcompress command, with the
# cross build's emulator in front when there is one (a list). Called by cmake/Assets.cmake.
foreach(var TOOL ASTCENC IMAGE KTX WORK QUALITY)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "AssetsCompress.cmake needs -D${var}=...")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${TOOL} levels ${IMAGE} ${WORK} OUTPUT_VARIABLE count RESULT_VARIABLE failed
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(failed OR NOT count MATCHES "^[0-9]+$")
  message(FATAL_ERROR "pebble-texcompress levels ${IMAGE} failed")
endif()
math(EXPR last "${count} - 1")
set(astc_files)
foreach(level RANGE ${last})
  execute_process(COMMAND ${ASTCENC} -cl ${WORK}/level-${level}.png ${WORK}/level-${level}.astc 4x4 ${QUALITY} -silent
                  RESULT_VARIABLE failed OUTPUT_QUIET)
  if(failed)
    message(FATAL_ERROR "astcenc failed on level ${level} of ${IMAGE}")
  endif()
  list(APPEND astc_files ${WORK}/level-${level}.astc)
endforeach()
execute_process(COMMAND ${TOOL} ktx ${KTX} ${WORK}/level-0.png ${astc_files} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "pebble-texcompress ktx ${KTX} failed")
endif()
file(REMOVE_RECURSE ${WORK})
