# Script (cmake -P) that copies the source tree's Resources/ (SOURCE) into the build's
# resource root (DEST). file(COPY) keeps time stamps and skips files whose copy already
# has the same one, so an unchanged tree costs only a directory walk. Files deleted from
# the source stay in the build until the build folder is cleaned.
if(NOT DEFINED SOURCE OR NOT DEFINED DEST)
  message(FATAL_ERROR "AssetsSync.cmake needs -DSOURCE=... -DDEST=...")
endif()
file(MAKE_DIRECTORY ${DEST})
if(IS_DIRECTORY ${SOURCE})
  file(COPY ${SOURCE}/ DESTINATION ${DEST})
endif()
