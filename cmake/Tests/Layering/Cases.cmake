# The layering check's cases over the fixture tree in Tree/: each plants one change, then the check
# must pass (EXPECT PASS) or fail with exactly one problem whose report contains EXPECT, where
# @LINE@ stands for the planted line.
#
#   tw_layering_case(<name> [FILE <path in the tree> (APPEND <line> | REPLACE <text> WITH <text>)]
#                    EXPECT PASS|<report>)

# The fixture tree as it is: every layer uses the ones below it, developer tools use them all.
tw_layering_case(good-tree EXPECT PASS)

# Includes.
tw_layering_case(engine-includes-game-header
  FILE Engine/Source/Core/Private/Strings.cpp APPEND [[#include "Game/GameMode.h"]]
  EXPECT [[Engine/Source/Core/Private/Strings.cpp:@LINE@: includes "Game/GameMode.h" of TarnwickGame (game): engine code]])
tw_layering_case(engine-header-includes-plugin-header
  FILE Engine/Source/Core/Public/Core/Strings.h APPEND [[#include "RZSave/SaveGame.h"]]
  EXPECT [[Engine/Source/Core/Public/Core/Strings.h:@LINE@: includes "RZSave/SaveGame.h" of RZSave (plugin)]])
tw_layering_case(engine-test-includes-game-header
  FILE Engine/Source/Core/Tests/StringsTests.cpp APPEND [[  #  include "Game/GameMode.h"]]
  EXPECT [[Engine/Source/Core/Tests/StringsTests.cpp:@LINE@: includes "Game/GameMode.h" of TarnwickGame (game)]])
tw_layering_case(test-support-includes-game-test-support
  FILE Engine/Source/TestSupport/Public/WorldFixture.h APPEND [[#include "GameFixture.h"]]
  EXPECT [[Engine/Source/TestSupport/Public/WorldFixture.h:@LINE@: includes "GameFixture.h" of TarnwickGame (game)]])
tw_layering_case(engine-includes-upward-by-relative-path
  FILE Engine/Source/Core/Private/Strings.cpp APPEND [[#include "../../../../Source/TarnwickGame/Public/Game/GameMode.h"]]
  EXPECT [[Engine/Source/Core/Private/Strings.cpp:@LINE@: includes "../../../../Source/TarnwickGame/Public/Game/GameMode.h" of TarnwickGame (game)]])
tw_layering_case(engine-includes-devtools-plugin-header
  FILE Engine/Source/Physics/Public/Physics.h APPEND [[#include "Wixlet/Wixlet.h"]]
  EXPECT [[Engine/Source/Physics/Public/Physics.h:@LINE@: includes "Wixlet/Wixlet.h" of VorbyWixletCore (devtools)]])
tw_layering_case(plugin-includes-game-header
  FILE Plugins/RZSave/Source/RZSave/Private/SaveGame.cpp APPEND [[#include "Game/GameMode.h"]]
  EXPECT [[Plugins/RZSave/Source/RZSave/Private/SaveGame.cpp:@LINE@: includes "Game/GameMode.h" of TarnwickGame (game): plugin code]])
tw_layering_case(plugin-includes-console-header
  FILE Plugins/RZSave/Source/RZSave/Public/RZSave/SaveGame.h APPEND [[#include "Console/DevConsole.h"]]
  EXPECT [[Plugins/RZSave/Source/RZSave/Public/RZSave/SaveGame.h:@LINE@: includes "Console/DevConsole.h" of RZDeveloperConsole (devtools)]])
tw_layering_case(game-includes-devtools-header
  FILE Source/TarnwickGame/Private/GameMode.cpp APPEND [[#include "DevTools/Cheats.h"]]
  EXPECT [[Source/TarnwickGame/Private/GameMode.cpp:@LINE@: includes "DevTools/Cheats.h" of TarnwickDevTools (devtools): only developer tools]])
tw_layering_case(plugin-includes-header-below-and-above
  FILE Plugins/RZSave/Source/RZSave/Private/SaveGame.cpp APPEND [[#include "Shared.h"]]
  EXPECT [[Plugins/RZSave/Source/RZSave/Private/SaveGame.cpp:@LINE@: "Shared.h" is ambiguous: RZSave (plugin) finds it in Core (engine) and in TarnwickGame (game)]])
tw_layering_case(system-include-is-not-checked
  FILE Engine/Source/Core/Private/Strings.cpp APPEND [[#include <Game/GameMode.h>]]
  EXPECT PASS)
tw_layering_case(commented-include-is-not-checked
  FILE Engine/Source/Core/Private/Strings.cpp APPEND [[// #include "Game/GameMode.h"]]
  EXPECT PASS)

# Links.
tw_layering_case(engine-deps-name-plugin
  FILE Engine/Source/Physics/CMakeLists.txt REPLACE [[  DEPS Core]] WITH [[  DEPS Core RZSave]]
  EXPECT [[Engine/Source/Physics/CMakeLists.txt:@LINE@: Physics (engine) links RZSave of RZSave (plugin): engine code]])
tw_layering_case(engine-test-deps-name-game
  FILE Engine/Source/Physics/CMakeLists.txt REPLACE [[TEST_DEPS Core]] WITH [[TEST_DEPS Core TarnwickGame]]
  EXPECT [[Engine/Source/Physics/CMakeLists.txt:@LINE@: Physics (engine) links TarnwickGame of TarnwickGame (game)]])
tw_layering_case(engine-test-executable-links-game-test-support
  FILE Engine/Source/Core/CMakeLists.txt APPEND [[target_link_libraries(CoreTests PRIVATE GTest::gmock TarnwickGameTestSupport)]]
  EXPECT [[Engine/Source/Core/CMakeLists.txt:@LINE@: Core (engine) links TarnwickGameTestSupport of TarnwickGame (game)]])
tw_layering_case(test-support-links-plugin
  FILE Engine/Source/TestSupport/CMakeLists.txt APPEND [[target_link_libraries(TestSupport PUBLIC RZUtils)]]
  EXPECT [[Engine/Source/TestSupport/CMakeLists.txt:@LINE@: TestSupport (engine) links RZUtils of RZUtils (plugin)]])
tw_layering_case(plugin-deps-name-game
  FILE Plugins/RZSave/Source/RZSave/CMakeLists.txt REPLACE [[TEST_DEPS RZUtils]] WITH [[TEST_DEPS RZUtils TarnwickGame]]
  EXPECT [[Plugins/RZSave/Source/RZSave/CMakeLists.txt:@LINE@: RZSave (plugin) links TarnwickGame of TarnwickGame (game): plugin code]])
tw_layering_case(plugin-fuzz-target-links-game
  FILE Plugins/RZSave/Source/RZSave/CMakeLists.txt APPEND [[tw_link_modules(SaveFuzz RZSave TarnwickGame)]]
  EXPECT [[Plugins/RZSave/Source/RZSave/CMakeLists.txt:@LINE@: RZSave (plugin) links TarnwickGame of TarnwickGame (game)]])
tw_layering_case(plugin-deps-name-devtools-plugin
  FILE Plugins/RZUtils/Source/RZUtils/CMakeLists.txt REPLACE [[DEPS Core]] WITH [[DEPS Core VorbyWixletCore]]
  EXPECT [[Plugins/RZUtils/Source/RZUtils/CMakeLists.txt:@LINE@: RZUtils (plugin) links VorbyWixletCore of VorbyWixletCore (devtools)]])
tw_layering_case(game-deps-name-console
  FILE Source/TarnwickGame/CMakeLists.txt REPLACE [[DEPS Core]] WITH [[DEPS Core RZDeveloperConsole]]
  EXPECT [[Source/TarnwickGame/CMakeLists.txt:@LINE@: TarnwickGame (game) links RZDeveloperConsole of RZDeveloperConsole (devtools)]])
tw_layering_case(deps-through-a-variable
  FILE Plugins/RZSave/Source/RZSave/CMakeLists.txt REPLACE [[TEST_DEPS RZUtils]] WITH [[TEST_DEPS RZUtils ${_more}]]
  EXPECT [[Plugins/RZSave/Source/RZSave/CMakeLists.txt:@LINE@: tw_module(RZSave ...) names modules through ${_more}]])
tw_layering_case(package-names-no-dependency
  FILE Plugins/RZSave/Source/RZSave/CMakeLists.txt REPLACE [[tw_module(RZSave]] WITH [[tw_module(RZSave PACKAGE TarnwickGame]]
  EXPECT PASS)
tw_layering_case(cmake-comment-names-no-dependency
  FILE Plugins/RZSave/Source/RZSave/CMakeLists.txt REPLACE [[TEST_DEPS RZUtils]] WITH [[TEST_DEPS RZUtils # TarnwickGame]]
  EXPECT PASS)
