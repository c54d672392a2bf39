# Unity builds (presets ci and asan: VANTLE_UNITY_BUILD): every library and program of ours is compiled a few files
# at a time as one unit, which cuts a cold build's time: our files parse the same standard, SDL, JSON, Asio and
# GoogleTest headers over and over. Files in one unit share their file-local names, so a file whose helper carries
# the same name as another file's of the same target is kept out (the lists below); a new clash shows as
# "redefinition of '{anonymous}::...'" in those presets: rename the helper or add the file to its list.
option(VANTLE_UNITY_BUILD "Compile each target's files in batches (unity build)" OFF)
set(VANTLE_UNITY_BATCH 16 CACHE STRING "Source files per unity unit")

set(_vantle_unity_alone
  engine/tween/UiTweens.cpp                                            # F(), as in NodeTweens
  engine/ui/Text.cpp                                                   # Multiply(), as in Image
  src/ads/AdTool.cpp                                                   # TrueFalse(), as in AdManager
  src/ads/DefaultWrapper.cpp                                           # Bridge(), as in AdManager
  src/bus/enUIEventID.cpp                                              # kNames, as in EventID
  src/redpacket/SpriteManager.cpp                                      # Installed(), as in RedPackageViews
  src/util/DesktopDeviceHelper.cpp                                     # OpenSSL's UI type beside namespace UI
  tests/engine/SequenceTest.cpp tests/engine/TweenTest.cpp tests/engine/UiTweenTest.cpp  # kStep, as in AnimatorTest
  tests/engine/HttpClientTest.cpp tests/engine/ResourcesTest.cpp       # Text(), beside engine::Text
  tests/engine/RedrawTest.cpp                                          # Scene, beside engine::Scene
  tests/ui/TextFitTest.cpp                                             # Lines(), as DialogTest's Lines
  tests/core/TurnTest.cpp                                              # PictureOf(), as in BrickLookTest
  tests/game/GlobalGameManagerTest.cpp                                 # CountSubType(), as in GameDialogTest
  tests/server/RewardRulesTest.cpp                                     # kDayMs, as in BattleRulesTest
  tests/bus/SubscriptionTest.cpp                                       # Probe, as in MessageTest
  tests/backend/OperationRoundTripTest.cpp                             # kKey, kIv, as in the test support
  tests/core/PuzzleRulesTest.cpp tests/core/MoveMergeRulesTest.cpp)    # Cells of rules::Cell, not engine cells


# Every target made in `directory` and the folders below it.
function(vantle_targets_under directory out)
  get_property(_targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(_subdirectory IN LISTS _subdirectories)
    vantle_targets_under("${_subdirectory}" _more)
    list(APPEND _targets ${_more})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# Called once from the top level after every folder is added.
function(vantle_unity_build)
  if(NOT VANTLE_UNITY_BUILD)
    return()
  endif()
  vantle_targets_under("${CMAKE_SOURCE_DIR}" _targets)
  set(_unity_targets)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(_type STREQUAL "STATIC_LIBRARY" OR _type STREQUAL "EXECUTABLE")
      list(APPEND _unity_targets ${_target})
    endif()
  endforeach()
  set_target_properties(${_unity_targets} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VANTLE_UNITY_BATCH})
  foreach(_target IN LISTS _unity_targets)
    # A type in a file's anonymous namespace is fine on its own; included into a unit, GCC warns that a coroutine
    # frame or a test class using it has a wider linkage.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${_target} PRIVATE -Wno-subobject-linkage)
    endif()
    get_target_property(_sources ${_target} SOURCES)
    get_target_property(_source_dir ${_target} SOURCE_DIR)
    foreach(_source IN LISTS _sources)
      cmake_path(ABSOLUTE_PATH _source BASE_DIRECTORY "${_source_dir}" OUTPUT_VARIABLE _absolute)
      cmake_path(RELATIVE_PATH _absolute BASE_DIRECTORY "${CMAKE_SOURCE_DIR}" OUTPUT_VARIABLE _relative)
      if(_relative IN_LIST _vantle_unity_alone)
        set_source_files_properties("${_absolute}" TARGET_DIRECTORY ${_target}
          PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()
