# The language table: Lang.plist (an XML property list: language → text key → text) → res/Data/Lang, checked
# and compressed by vantle_langpack. Every key needs a text in each language listed here.
# Included by assets/CMakeLists.txt.
set(_source "${CMAKE_CURRENT_SOURCE_DIR}/lang/Lang.plist")
set(_file "${VANTLE_RES_DIR}/Data/Lang")
add_custom_command(OUTPUT "${_file}"
  COMMAND $<TARGET_FILE:vantle_langpack> "${_source}" "${_file}" --languages ENGLISH,CHINESESIMPLIFIED
  DEPENDS vantle_langpack "${_source}"
  COMMENT "Packing Data/Lang"
  VERBATIM)
list(APPEND VANTLE_RES_OUTPUTS "${_file}")
