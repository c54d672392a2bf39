# The game configuration: GameConfig.txtpb (a text-format GameConfigAll, see src/config/GameConfig.proto)
# → res/Data/GameConfig, encoded and compressed by vantle_configpack. Included by assets/CMakeLists.txt.
set(_source "${CMAKE_CURRENT_SOURCE_DIR}/config/GameConfig.txtpb")
set(_file "${VANTLE_RES_DIR}/Data/GameConfig")
add_custom_command(OUTPUT "${_file}"
  COMMAND $<TARGET_FILE:vantle_configpack> "${_source}" "${_file}"
  DEPENDS vantle_configpack "${_source}"
  COMMENT "Packing Data/GameConfig"
  VERBATIM)
list(APPEND VANTLE_RES_OUTPUTS "${_file}")
