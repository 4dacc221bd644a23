# Script (cmake -P) that rasterises one SVG at the three densities: OUT3 at the SVG's
# own size (its root width and height, whole pixels), OUT2 at two thirds, OUT1 at one
# third, each rounded to the nearest pixel and at least 1. Called by cmake/Assets.cmake.
foreach(var RSVG_CONVERT SOURCE OUT1 OUT2 OUT3)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "AssetsRasterise.cmake needs -D${var}=...")
  endif()
endforeach()

file(READ ${SOURCE} svg_text)
string(REGEX MATCH "<svg[^>]*>" root_tag "${svg_text}")
if(NOT root_tag)
  message(FATAL_ERROR "${SOURCE}: no <svg> element")
endif()
foreach(attr width height)
  if(NOT root_tag MATCHES "[ \t\r\n]${attr}=[\"']([0-9]+)(px)?[\"']")
    message(FATAL_ERROR "${SOURCE}: the <svg> element needs ${attr}=\"N\" in whole pixels")
  endif()
  set(svg_${attr} ${CMAKE_MATCH_1})
endforeach()

foreach(k 1 2 3)
  # round(size * k / 3) in integers.
  math(EXPR w "(${svg_width} * ${k} * 2 + 3) / 6")
  math(EXPR h "(${svg_height} * ${k} * 2 + 3) / 6")
  if(w LESS 1)
    set(w 1)
  endif()
  if(h LESS 1)
    set(h 1)
  endif()
  get_filename_component(out_dir ${OUT${k}} DIRECTORY)
  file(MAKE_DIRECTORY ${out_dir})
  execute_process(
    COMMAND ${RSVG_CONVERT} --format=png --width=${w} --height=${h} --output=${OUT${k}} ${SOURCE}
    RESULT_VARIABLE result
    ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    file(REMOVE ${OUT${k}})
    message(FATAL_ERROR "${SOURCE}: rsvg-convert failed: ${errors}")
  endif()
endforeach()
