# Read by ctest, not by cmake (every test folder's CTestTestfile includes it, after its own tests): the longest
# tests, each with about the seconds it took in the asan preset on two cores. ctest starts the tests of highest COST
# first. A fresh build has no times of its own yet (ctest keeps them in Testing/Temporary/CTestCostData.txt after a
# run, and then prefers them), so the long runs against the reference server and the long property tests would
# start wherever they stand in the list, and one that starts near the end holds the run while the other places
# stand idle. A name that is not there (renamed, or filtered out by -R) is skipped; a new test that takes more than
# a few seconds belongs in this list.
set(_vantle_long_tests
  [=[RedPacket.ANewPlayerOpensTheFreePacketKeepsItAndTheServerAgreesOnTheBalance]=] 54
  [=[PlayPropertyTest.RandomTapsAtRandomMomentsKeepTheBoardSound]=] 47
  [=[KeyPlay.TheTutorialAndThePauseDialogWithKeysOnly]=] 39
  [=[Battle.ARobAHeartbeatRobberyAndAFightBackSettleWithTheServer]=] 34
  [=[RedPacket.AWithdrawalIsTypedInReviewedPaidAndListed]=] 32
  [=[Loopback/Crowds.APlayerIsAnsweredWhileTheCrowdHoldsItsConnections/IdleKeepAlive2000]=] 27
  [=[CrashSafetyTest.AWriterKilledAtRandomMomentsLeavesTheOldOrTheNewDocument]=] 25
  [=[test_server_postgres]=] 25
  [=[BattleNotice.AHeartbeatRobberyAfterTheFirstPacketShowsTheNoticeAndTheServersBalance]=] 25
  [=[Ads.AGameOverGoesHomeThroughTheStandInInterstitialWithBannersAndTheNativeCardOnTheWay]=] 24
  [=[RedPacket.WithoutAServerTheGamePlaysAndTheButtonSaysTheAccountIsBeingSetUp]=] 21
  [=[FullGame.AutoplayToANewRecordThenHomeAndANewGameAndTheBestSurvivesRestarts]=] 21
  [=[Languages/MoveMergeMode.PlaysFromTheHomeScreenAndGoesBack/ENGLISH]=] 12
  [=[Languages/MoveMergeMode.PlaysFromTheHomeScreenAndGoesBack/CHINESESIMPLIFIED]=] 12
  [=[HelpDemoShots.TheDemoAtItsSteps]=] 12
  [=[Install.PrefixLayoutAndHeadlessRunFromElsewhere]=] 12
  [=[Ads.AMissingOrBrokenSettingsFileIsLoggedAndTheGamePlaysWithDefaults]=] 11
  [=[BackKey.OverThePausedGameTheConfirmationShowsAndAnswers]=] 10
  [=[Screenshots.Settings]=] 10
  [=[Ads.WithoutFillTheGamePlaysOnAndNothingWaits]=] 10
  [=[GameScreens.TheFirstElevenIsCelebrated]=] 10
  [=[GameScreens.RestartFromThePauseDialogDealsANewGame]=] 10
  [=[Items.TheMagnetTakesTheLowestBricksAsksOnceIsKeptWhenRefusedAndComesBackForAVideo]=] 10
  [=[BackKey.DialogsCloseAndTheConfirmationAnswers]=] 10
  [=[Video/ResurrectionOffer.OpensAtTheEndOfAGameAndOnlyAVideoPlayedToTheEndGoesOn/ClosedEarly_zh]=] 10
  [=[Languages/RedScreenshots.EveryScreenOfAPacketAndAWithdrawal/"CHINESESIMPLIFIED"]=] 10
  [=[EndOfRun.AGameKilledOnItsGameOverScreenKeepsTheNewBest]=] 9
  [=[GameRun.TapsThatFindNothingStopTheRunNamingTheLine]=] 9
  [=[Languages/RedScreenshots.EveryScreenOfAPacketAndAWithdrawal/"ENGLISH"]=] 9
  [=[Loopback/Crowds.APlayerIsAnsweredWhileTheCrowdHoldsItsConnections/SlowTls500]=] 9
  [=[Video/ResurrectionOffer.OpensAtTheEndOfAGameAndOnlyAVideoPlayedToTheEndGoesOn/PlayedToTheEnd_en]=] 9
  [=[EndOfRun/QuitOnSignal.StoresTheRecordAndClosesTheLog/SIGHUP]=] 8
  [=[EndOfRun/QuitOnSignal.StoresTheRecordAndClosesTheLog/SIGTERM]=] 8
  [=[GameScreens.HelpPagesTurnAndClose]=] 8
  [=[BackKey.TheCelebrationGoesOnAndTheGameScreensBackKeyStillAsks]=] 8
  [=[Screenshots.ExitConfirmation]=] 8
  [=[GameScreens.PauseHoldsTheGameAndContinueGoesOn]=] 7
  [=[PackagedFiles.AMissingOrCorruptTableIsLoggedAndTheGameStillStarts]=] 7
  [=[HomeScreenshots.InEnglish]=] 7
)
# A value-parameterised test's name ends in "  # GetParam() = …", which may hold an address: such names are looked up
# without it, in the lists of names the test programs' discovery leaves (<target>_TESTS).
get_cmake_property(_vantle_variables VARIABLES)
set(_vantle_discovered)
foreach(_variable IN LISTS _vantle_variables)
  if(_variable MATCHES "_TESTS$")
    list(APPEND _vantle_discovered ${${_variable}})
  endif()
endforeach()
while(_vantle_long_tests)
  list(POP_FRONT _vantle_long_tests _name _seconds)
  set("_vantle_cost_${_name}" ${_seconds})
  set_tests_properties("${_name}" PROPERTIES COST ${_seconds})
endwhile()
foreach(_test IN LISTS _vantle_discovered)
  string(REGEX REPLACE "  # GetParam\\(\\) = .*" "" _name "${_test}")
  if(NOT _name STREQUAL _test AND DEFINED "_vantle_cost_${_name}")
    set_tests_properties("${_test}" PROPERTIES COST ${_vantle_cost_${_name}})
  endif()
endforeach()
