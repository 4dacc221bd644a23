# Asset build: target `pebble-resources` fills ${PEBBLE_RESOURCE_DIR} with
#   - a copy of the source tree's Resources/ (new and changed files, on every build);
#   - every SVG under assets/images/ rasterised at the three densities:
#       assets/images/<path>.svg -> graphics/<d>/<path>.png;
#   - every sprite sheet under assets/sheets/ rasterised and packed at each density:
#       assets/sheets/<group>/<sheet>/<frame>.svg -> graphics/<d>/<group>/<sheet>.plist (+ .png)
#     with frame names "<frame>.png"; the sheets that a file assets/sheets/<group>/<name>.texture
#     lists (one sheet name a line) share one texture graphics/<d>/<group>/<name>.png;
#   - the 3D character built from assets/character/ (cmake/AssetsCharacter.cmake);
#   - the sounds synthesised from assets/sounds/ (cmake/AssetsSounds.cmake).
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

# The lines of a list file (a .texture or .atlas file) that say something: without what
# follows a '#', stripped, blank ones left out.
function(pebble_read_list_lines file out)
  file(STRINGS ${file} lines)
  set(kept)
  foreach(line ${lines})
    string(REGEX REPLACE "#.*$" "" line "${line}")
    string(STRIP "${line}" line)
    if(NOT line STREQUAL "")
      list(APPEND kept "${line}")
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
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

# Shared textures: assets/sheets/<group>/<name>.texture lists sheets of its group, one name
# a line ('#' starts a comment); they are packed together into <group>/<name>.png.
file(GLOB pebble_texture_lists CONFIGURE_DEPENDS ${PEBBLE_ASSET_DIR}/sheets/*/*.texture)
list(SORT pebble_texture_lists)
set(pebble_shared_sheets)
set(pebble_shared_textures)
foreach(texture_list ${pebble_texture_lists})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${texture_list})
  file(RELATIVE_PATH rel ${PEBBLE_ASSET_DIR}/sheets ${texture_list})
  string(REGEX REPLACE "^([^/]+)/([^/]+)\\.texture$" "\\1;\\2" group_and_name ${rel})
  list(GET group_and_name 0 group)
  list(GET group_and_name 1 texture_name)
  if(NOT texture_name MATCHES "^[A-Za-z0-9_-]+$")
    message(FATAL_ERROR "assets/sheets/${rel}: a texture name takes letters, digits, '_' and '-' only")
  endif()
  if("${group}/${texture_name}" IN_LIST pebble_sheets)
    message(FATAL_ERROR "assets/sheets/${rel}: the sheet ${group}/${texture_name} already has a texture of that name")
  endif()
  pebble_read_list_lines(${texture_list} lines)
  set(members)
  foreach(line ${lines})
    set(member ${group}/${line})
    if(NOT member IN_LIST pebble_sheets)
      message(FATAL_ERROR "assets/sheets/${rel}: there is no sheet '${line}' in assets/sheets/${group}/")
    endif()
    if(member IN_LIST pebble_shared_sheets)
      message(FATAL_ERROR "assets/sheets/${rel}: the sheet '${line}' is listed for a texture already")
    endif()
    list(APPEND members ${member})
    list(APPEND pebble_shared_sheets ${member})
  endforeach()
  if(NOT members)
    message(FATAL_ERROR "assets/sheets/${rel}: lists no sheet")
  endif()
  # Sorted, so that the order of the lines does not change the packed bytes.
  list(SORT members)
  set(texture_key ${group}/${texture_name})
  list(APPEND pebble_shared_textures ${texture_key})
  string(MAKE_C_IDENTIFIER ${texture_key} texture_id)
  set(pebble_texture_${texture_id}_members ${members})
endforeach()

foreach(texture_key ${pebble_shared_textures})
  string(MAKE_C_IDENTIFIER ${texture_key} texture_id)
  get_filename_component(texture_file ${texture_key} NAME)
  foreach(d 1.0 2.0 3.0)
    set(outputs ${PEBBLE_GRAPHICS_DIR}/${d}/${texture_key}.png)
    set(args --texture ${texture_file}.png)
    set(rasters)
    foreach(sheet ${pebble_texture_${texture_id}_members})
      string(MAKE_C_IDENTIFIER ${sheet} sheet_id)
      list(APPEND outputs ${PEBBLE_GRAPHICS_DIR}/${d}/${sheet}.plist)
      list(APPEND args --output ${PEBBLE_GRAPHICS_DIR}/${d}/${sheet}.plist ${pebble_sheet_${sheet_id}_${d}_args})
      list(APPEND rasters ${pebble_sheet_${sheet_id}_${d}_rasters})
    endforeach()
    add_custom_command(
      OUTPUT ${outputs}
      COMMAND pebble-pack ${args}
      DEPENDS pebble-pack ${rasters} ${PEBBLE_ASSET_DIR}/sheets/${texture_key}.texture
      COMMENT "Packing texture ${texture_key}.png at ${d}"
      VERBATIM)
    list(APPEND pebble_asset_outputs ${outputs})
  endforeach()
endforeach()

foreach(sheet ${pebble_sheets})
  if(sheet IN_LIST pebble_shared_sheets)
    continue()
  endif()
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
include(${CMAKE_CURRENT_LIST_DIR}/AssetsSounds.cmake)

# Texture atlases packed ahead, at each density, as the game packs them at run time:
# assets/atlases/<name>.atlas lists the images and their wraps; the picture and its cells
# go to graphics/<density>/<name>.atlas.png and .atlas.plist (compressed below).
file(GLOB_RECURSE pebble_atlas_lists CONFIGURE_DEPENDS ${PEBBLE_ASSET_DIR}/atlases/*.atlas)
list(SORT pebble_atlas_lists)
foreach(atlas_list ${pebble_atlas_lists})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${atlas_list})
  file(RELATIVE_PATH rel ${PEBBLE_ASSET_DIR}/atlases ${atlas_list})
  string(REGEX REPLACE "\\.atlas$" "" atlas_name ${rel})
  pebble_read_list_lines(${atlas_list} lines)
  set(specs)
  set(images)
  foreach(line ${lines})
    if(NOT line MATCHES "^([^ ]+) +(clamp|repeat|mirror) +(clamp|repeat|mirror)$")
      message(FATAL_ERROR "assets/atlases/${rel}: '${line}' is not IMAGE WRAP WRAP (clamp, repeat or mirror)")
    endif()
    list(APPEND specs "${CMAKE_MATCH_1}:${CMAKE_MATCH_2}:${CMAKE_MATCH_3}")
    list(APPEND images ${CMAKE_MATCH_1})
  endforeach()
  foreach(d 1.0 2.0 3.0)
    set(inputs)
    foreach(image ${images})
      list(APPEND inputs ${PEBBLE_GRAPHICS_DIR}/${d}/${image})
    endforeach()
    set(out ${PEBBLE_GRAPHICS_DIR}/${d}/${atlas_name}.atlas)
    add_custom_command(
      OUTPUT ${out}.png ${out}.plist
      COMMAND pebble-texcompress atlas ${PEBBLE_RESOURCE_DIR} graphics/${d} ${atlas_name} ${out}.png ${out}.plist ${specs}
      DEPENDS pebble-texcompress ${inputs} ${atlas_list}
      COMMENT "Packing the atlas ${atlas_name} at ${d}"
      VERBATIM)
    list(APPEND pebble_asset_outputs ${out}.png ${out}.plist)
  endforeach()
endforeach()

# Block-compressed copies of the game's images beside them ("x.png" → "x.astc.ktx"), which
# the game loads instead where the GL samples ASTC: a quarter of the memory. astcenc runs
# on the build machine (in a cross build too); the tile images are left out, since their
# packed atlas is compressed in their place, and so are the examples' own images.
find_program(PEBBLE_ASTCENC astcenc)
set(PEBBLE_ASTC_QUALITY -medium CACHE STRING "astcenc's quality preset for the game's textures (-fast, -medium, ...)")
if(PEBBLE_ASTCENC)
  set(pebble_compress_tool $<TARGET_FILE:pebble-texcompress>)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    set(pebble_compress_tool ${CMAKE_CROSSCOMPILING_EMULATOR} ${pebble_compress_tool})
  endif()
  string(REPLACE ";" "$<SEMICOLON>" pebble_compress_tool_arg "${pebble_compress_tool}")
  set(pebble_compressed_outputs)
  foreach(png ${pebble_asset_outputs})
    if(NOT png MATCHES "\\.png$" OR png MATCHES "/worlds-tiles/.*/" OR png MATCHES "/examples/")
      continue()
    endif()
    string(REGEX REPLACE "\\.png$" ".astc.ktx" ktx ${png})
    file(RELATIVE_PATH rel ${PEBBLE_RESOURCE_DIR} ${png})
    string(MAKE_C_IDENTIFIER ${rel} work_id)
    add_custom_command(
      OUTPUT ${ktx}
      COMMAND ${CMAKE_COMMAND} "-DTOOL=${pebble_compress_tool_arg}" -DASTCENC=${PEBBLE_ASTCENC} -DIMAGE=${png}
              -DKTX=${ktx} -DWORK=${CMAKE_BINARY_DIR}/astc-work/${work_id} -DQUALITY=${PEBBLE_ASTC_QUALITY}
              -P ${CMAKE_CURRENT_LIST_DIR}/AssetsCompress.cmake
      DEPENDS ${png} pebble-texcompress ${CMAKE_CURRENT_LIST_DIR}/AssetsCompress.cmake
      COMMENT "Compressing ${rel} (ASTC 4x4)"
      VERBATIM)
    list(APPEND pebble_compressed_outputs ${ktx})
  endforeach()
  list(APPEND pebble_asset_outputs ${pebble_compressed_outputs})
else()
  message(WARNING "astcenc not found (tools/install-deps installs it): the textures stay PNG only")
endif()

add_custom_target(pebble-resources ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/Resources -DDEST=${PEBBLE_RESOURCE_DIR}
          -P ${PEBBLE_ASSET_SYNC}
  DEPENDS ${pebble_asset_outputs}
  COMMENT "Bringing ${PEBBLE_RESOURCE_DIR} up to date"
  VERBATIM)
