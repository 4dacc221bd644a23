# The sounds: pebble-sounds (tools/sounds/) synthesises every recipe assets/sounds/<name>.txt
# into a WAV file, which oggenc encodes as ${PEBBLE_RESOURCE_DIR}/sounds/<name>.ogg.
# The encoder's stream serial is fixed so that the same recipe gives the same bytes.
# docs/sound.md describes the recipes.
find_program(PEBBLE_OGGENC oggenc)
if(NOT PEBBLE_OGGENC)
  message(FATAL_ERROR "oggenc is needed to encode the sounds: install vorbis-tools (tools/install-deps)")
endif()

set(PEBBLE_SOUND_WAV_DIR ${CMAKE_BINARY_DIR}/asset-sounds)
file(GLOB pebble_sound_recipes CONFIGURE_DEPENDS ${PEBBLE_ASSET_DIR}/sounds/*.txt)
list(SORT pebble_sound_recipes)
foreach(recipe ${pebble_sound_recipes})
  get_filename_component(name ${recipe} NAME_WE)
  set(wav ${PEBBLE_SOUND_WAV_DIR}/${name}.wav)
  set(ogg ${PEBBLE_RESOURCE_DIR}/sounds/${name}.ogg)
  add_custom_command(
    OUTPUT ${ogg}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PEBBLE_SOUND_WAV_DIR} ${PEBBLE_RESOURCE_DIR}/sounds
    COMMAND pebble-sounds ${recipe} ${wav}
    COMMAND ${PEBBLE_OGGENC} --quiet --quality 4 --serial 1 --output ${ogg} ${wav}
    DEPENDS pebble-sounds ${recipe}
    COMMENT "Synthesising sounds/${name}.ogg"
    VERBATIM)
  list(APPEND pebble_asset_outputs ${ogg})
endforeach()
