# The 3D character: pebble-character (tools/character/) builds it from its recipe into
# ${PEBBLE_RESOURCE_DIR}/3d/human — body and head GLBs, the skin textures and one GLB
# per animation, under the file names the recipe gives. The recipe is read here only for
# those names, so that the build knows its outputs; a changed recipe reconfigures.
set(PEBBLE_CHARACTER_RECIPE ${PEBBLE_ASSET_DIR}/character/humanoid.json)
set(PEBBLE_CHARACTER_DIR ${PEBBLE_RESOURCE_DIR}/3d/human)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PEBBLE_CHARACTER_RECIPE})

file(READ ${PEBBLE_CHARACTER_RECIPE} pebble_recipe)
# Reads one JSON member of the recipe into `out`; a recipe without it stops the configure.
function(pebble_recipe_get out)
  string(JSON value ERROR_VARIABLE problem GET ${pebble_recipe} ${ARGN})
  if(problem)
    message(FATAL_ERROR "${PEBBLE_CHARACTER_RECIPE}: ${problem}")
  endif()
  set(${out} ${value} PARENT_SCOPE)
endfunction()
pebble_recipe_get(pebble_body files body)
pebble_recipe_get(pebble_head files head)
set(pebble_character_outputs ${PEBBLE_CHARACTER_DIR}/${pebble_body} ${PEBBLE_CHARACTER_DIR}/${pebble_head})
foreach(list skins animations)
  string(JSON count ERROR_VARIABLE problem LENGTH ${pebble_recipe} ${list})
  if(problem)
    message(FATAL_ERROR "${PEBBLE_CHARACTER_RECIPE}: ${problem}")
  endif()
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      pebble_recipe_get(file ${list} ${i} file)
      list(APPEND pebble_character_outputs ${PEBBLE_CHARACTER_DIR}/${file})
    endforeach()
  endif()
endforeach()

add_custom_command(
  OUTPUT ${pebble_character_outputs}
  COMMAND pebble-character build --recipe ${PEBBLE_CHARACTER_RECIPE} --output ${PEBBLE_CHARACTER_DIR}
  DEPENDS pebble-character ${PEBBLE_CHARACTER_RECIPE}
  COMMENT "Building the 3D character from assets/character/humanoid.json"
  VERBATIM)
list(APPEND pebble_asset_outputs ${pebble_character_outputs})
