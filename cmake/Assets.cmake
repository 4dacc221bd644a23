# Asset build: target `pebble-resources` fills ${PEBBLE_RESOURCE_DIR} with
#   - a copy of the source tree's Resources/ (new and changed files, on every build);
#   - every SVG under assets/images/ rasterised at the three densities:
#       assets/images/<path>.svg -> graphics/<d>/<path>.png;
#   - every sprite sheet under assets/sheets/ rasterised and packed at each density:
#       assets/sheets/<group>/<sheet>/<frame>.svg -> graphics/<d>/<group>/<sheet>.plist (+ .png)
#     with frame names "<frame>.png";
#   - the 3D character built from assets/character/ (cmake/AssetsCharacter.cmake).
# Density d = 3.0 is the SVG's own size, 2.0 two thirds of it, 1.0 one third (rounded).
# assets/README.md describes the conventions. Nothing generated goes into the source tree.

find_program(PEBBLE_RSVG_CONVERT rsvg-convert)
if(NOT PEBBLE_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert is needed to rasterise the art: install librsvg2-bin (tools/install-deps)")
endif()

set(PEBBLE_ASSET_DIR ${PROJECT_SOURCE_DIR}/assets)
set(PEBBLE_ASSET_RASTER_DIR ${CMAKE_BINARY_DIR}/asset-rasters)
set(PEBBLE_ASSET_RASTERISE ${CMAKE_CURRENT_LIST_DIR}/AssetsRasterise.cmake)
set(PEBBLE_ASSET_SYNC ${CMAKE_CURRENT_LIST_DIR}/AssetsSync.cmake)
set(PEBBLE_GRAPHICS_DIR ${PEBBLE_RESOURCE_DIR}/graphics)

set(pebble_asset_outputs)

# One command rasterises one SVG at all three densities; OUT1/OUT2/OUT3 are the 1.0,
# 2.0 and 3.0 pictures.
function(pebble_rasterise_svg svg out1 out2 out3 label)
  add_custom_command(
    OUTPUT ${out1} ${out2} ${out3}
    COMMAND ${CMAKE_COMMAND} -DRSVG_CONVERT=${PEBBLE_RSVG_CONVERT} -DSOURCE=${svg}
            -DOUT1=${out1} -DOUT2=${out2} -DOUT3=${out3} -P ${PEBBLE_ASSET_RASTERISE}
    DEPENDS ${svg} ${PEBBLE_ASSET_RASTERISE}
    COMMENT "Rasterising ${label}"
    VERBATIM)
endfunction()

# Loose images.
file(GLOB_RECURSE pebble_image_svgs CONFIGURE_DEPENDS ${PEBBLE_ASSET_DIR}/images/*.svg)
list(SORT pebble_image_svgs)
foreach(svg ${pebble_image_svgs})
  file(RELATIVE_PATH rel ${PEBBLE_ASSET_DIR}/images ${svg})
  string(REGEX REPLACE "\\.svg$" ".png" rel_png ${rel})
  set(outs ${PEBBLE_GRAPHICS_DIR}/1.0/${rel_png} ${PEBBLE_GRAPHICS_DIR}/2.0/${rel_png}
           ${PEBBLE_GRAPHICS_DIR}/3.0/${rel_png})
  pebble_rasterise_svg(${svg} ${outs} images/${rel})
  list(APPEND pebble_asset_outputs ${outs})
endforeach()

# Sprite sheets: the first two folders below assets/sheets name the sheet, the rest of the
# path names the frame.
file(GLOB_RECURSE pebble_sheet_svgs CONFIGURE_DEPENDS ${PEBBLE_ASSET_DIR}/sheets/*.svg)
list(SORT pebble_sheet_svgs)
set(pebble_sheets)
foreach(svg ${pebble_sheet_svgs})
  file(RELATIVE_PATH rel ${PEBBLE_ASSET_DIR}/sheets ${svg})
  if(NOT rel MATCHES "^([^/]+/[^/]+)/(.+)\\.svg$")
    message(FATAL_ERROR "assets/sheets/${rel}: sheet art must lie in assets/sheets/<group>/<sheet>/")
  endif()
  set(sheet ${CMAKE_MATCH_1})
  set(frame ${CMAKE_MATCH_2}.png)
  if(frame MATCHES "[=;]")
    message(FATAL_ERROR "assets/sheets/${rel}: frame names cannot contain '=' or ';'")
  endif()
  string(MAKE_C_IDENTIFIER ${sheet} sheet_id)
  if(NOT sheet IN_LIST pebble_sheets)
    list(APPEND pebble_sheets ${sheet})
  endif()
  set(rasters)
  foreach(d 1.0 2.0 3.0)
    set(raster ${PEBBLE_ASSET_RASTER_DIR}/sheets/${sheet}/${d}/${frame})
    list(APPEND rasters ${raster})
    list(APPEND pebble_sheet_${sheet_id}_${d}_args "${frame}=${raster}")
    list(APPEND pebble_sheet_${sheet_id}_${d}_rasters ${raster})
  endforeach()
  pebble_rasterise_svg(${svg} ${rasters} sheets/${rel})
endforeach()

foreach(sheet ${pebble_sheets})
  string(MAKE_C_IDENTIFIER ${sheet} sheet_id)
  foreach(d 1.0 2.0 3.0)
    set(plist ${PEBBLE_GRAPHICS_DIR}/${d}/${sheet}.plist)
    set(texture ${PEBBLE_GRAPHICS_DIR}/${d}/${sheet}.png)
    add_custom_command(
      OUTPUT ${plist} ${texture}
      COMMAND pebble-pack --output ${plist} ${pebble_sheet_${sheet_id}_${d}_args}
      DEPENDS pebble-pack ${pebble_sheet_${sheet_id}_${d}_rasters}
      COMMENT "Packing sheet ${sheet}.plist at ${d}"
      VERBATIM)
    list(APPEND pebble_asset_outputs ${plist} ${texture})
  endforeach()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/AssetsCharacter.cmake)

add_custom_target(pebble-resources ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/Resources -DDEST=${PEBBLE_RESOURCE_DIR}
          -P ${PEBBLE_ASSET_SYNC}
  DEPENDS ${pebble_asset_outputs}
  COMMENT "Bringing ${PEBBLE_RESOURCE_DIR} up to date"
  VERBATIM)
