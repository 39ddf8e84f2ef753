# The layering check's cases over the fixture tree in Tree/: each plants one change, then the check
# must pass (EXPECT PASS) or fail with exactly one problem whose report contains EXPECT, where
# @LINE@ stands for the planted line.
#
#   tw_layering_case(<name> [FILE <path in the tree> (APPEND <line> | REPLACE <text> WITH <text>)]
#                    EXPECT PASS|<report>)

# The fixture tree as it is: every module declares its layer and names the modules it uses, each below it (a
# lower layer, or the same layer added earlier); developer tools use the layers below them, the console (a
# plugin) none of the game's modules.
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

# The module graph: each include names a module the including one declares, and each edge points below.
tw_layering_case(sideways-include
  FILE Source/TarnwickWorld/Private/World.cpp APPEND [[#include "Game/GameMode.h"]]
  EXPECT [[Source/TarnwickWorld/Private/World.cpp:@LINE@: sideways include TarnwickWorld -> TarnwickGame: includes "Game/GameMode.h" of TarnwickGame, a module of the same layer (game) that is not below TarnwickWorld (Source/CMakeLists.txt adds it later)]])
tw_layering_case(undeclared-use
  FILE Source/TarnwickWorld/Private/World.cpp APPEND [[#include "Utils/Text.h"]]
  EXPECT [[Source/TarnwickWorld/Private/World.cpp:@LINE@: undeclared use TarnwickWorld -> RZUtils: includes "Utils/Text.h" of RZUtils (plugin), which is below TarnwickWorld (game) but not in its DEPS]])
tw_layering_case(undeclared-use-of-a-module-below-in-the-same-layer
  FILE Plugins/RZDeveloperConsole/Source/RZDeveloperConsole/Private/DevConsole.cpp APPEND [[#include "Wixlet/Wixlet.h"]]
  EXPECT [[Plugins/RZDeveloperConsole/Source/RZDeveloperConsole/Private/DevConsole.cpp:@LINE@: undeclared use RZDeveloperConsole -> VorbyWixletCore: includes "Wixlet/Wixlet.h" of VorbyWixletCore (devtools)]])
tw_layering_case(tests-use-their-test-deps
  FILE Source/TarnwickWorld/Tests/WorldTests.cpp APPEND [[#include "Utils/Text.h"]]
  EXPECT PASS)
tw_layering_case(engine-test-support-uses-only-what-it-links
  FILE Engine/Source/TestSupport/Public/WorldFixture.h APPEND [[#include "Physics.h"]]
  EXPECT [[Engine/Source/TestSupport/Public/WorldFixture.h:@LINE@: sideways include TestSupport -> Physics: includes "Physics.h" of Physics, a module of the same layer (engine) that is not below TestSupport]])
tw_layering_case(deps-against-the-order
  FILE Plugins/VorbyWixlet/Source/VorbyWixletCore/CMakeLists.txt REPLACE [[DEPS Core]] WITH [[DEPS Core RZDeveloperConsole]]
  EXPECT [[Plugins/VorbyWixlet/Source/VorbyWixletCore/CMakeLists.txt:@LINE@: against the order VorbyWixletCore -> RZDeveloperConsole: VorbyWixletCore (devtools) DEPS RZDeveloperConsole, a module of the same layer that comes after it (Plugins/RZDeveloperConsole/CMakeLists.txt)]])
tw_layering_case(test-deps-against-the-order
  FILE Source/TarnwickWorld/CMakeLists.txt REPLACE [[TEST_DEPS RZUtils]] WITH [[TEST_DEPS RZUtils TarnwickGame]]
  EXPECT [[Source/TarnwickWorld/CMakeLists.txt:@LINE@: against the order TarnwickWorld -> TarnwickGame: TarnwickWorld (game) TEST_DEPS TarnwickGame]])
tw_layering_case(deps-cycle
  FILE Source/TarnwickWorld/CMakeLists.txt REPLACE [[DEPS Core]] WITH [[DEPS Core TarnwickGame]]
  EXPECT [[Source/TarnwickWorld/CMakeLists.txt:@LINE@: DEPS cycle: TarnwickWorld -> TarnwickGame -> TarnwickWorld]])
tw_layering_case(devtools-plugin-links-game
  FILE Plugins/RZDeveloperConsole/Source/RZDeveloperConsole/CMakeLists.txt REPLACE [[DEPS Core RZSave]] WITH [[DEPS Core RZSave TarnwickGame]]
  EXPECT [[Plugins/RZDeveloperConsole/Source/RZDeveloperConsole/CMakeLists.txt:@LINE@: RZDeveloperConsole (devtools) links TarnwickGame of TarnwickGame (game): plugin code, a developer tool's too, never uses the game's modules (Source/)]])
tw_layering_case(devtools-plugin-includes-game-header
  FILE Plugins/RZDeveloperConsole/Source/RZDeveloperConsole/Private/DevConsole.cpp APPEND [[#include "Game/GameMode.h"]]
  EXPECT [[Plugins/RZDeveloperConsole/Source/RZDeveloperConsole/Private/DevConsole.cpp:@LINE@: includes "Game/GameMode.h" of TarnwickGame (game): plugin code, a developer tool's too]])
tw_layering_case(engine-order-from-a-foreach
  FILE Engine/Source/CMakeLists.txt REPLACE [[foreach(_module IN ITEMS Physics)]] WITH [[foreach(_module IN ITEMS Physics Unbuilt)]]
  EXPECT PASS)

# Layers: declared by each module, within its folder's; developer tools are known by their layer alone.
tw_layering_case(missing-layer
  FILE Plugins/RZUtils/Source/RZUtils/CMakeLists.txt REPLACE [[tw_module(RZUtils LAYER plugin]] WITH [[tw_module(RZUtils]]
  EXPECT [[Plugins/RZUtils/Source/RZUtils/CMakeLists.txt:@LINE@: tw_module(RZUtils ...) declares no LAYER: a module under Plugins/ declares LAYER plugin or devtools]])
tw_layering_case(layer-outside-its-folder
  FILE Source/TarnwickWorld/CMakeLists.txt REPLACE [[LAYER game]] WITH [[LAYER plugin]]
  EXPECT [[Source/TarnwickWorld/CMakeLists.txt:@LINE@: tw_module(TarnwickWorld ...) declares LAYER plugin, but a module under Source/ declares LAYER game or devtools]])
tw_layering_case(engine-module-declares-devtools
  FILE Engine/Source/Physics/CMakeLists.txt REPLACE [[LAYER engine]] WITH [[LAYER devtools]]
  EXPECT [[Engine/Source/Physics/CMakeLists.txt:@LINE@: tw_module(Physics ...) declares LAYER devtools, but a module under Engine/Source/ declares LAYER engine]])
tw_layering_case(unknown-layer
  FILE Source/TarnwickGame/CMakeLists.txt REPLACE [[LAYER game]] WITH [[LAYER tools]]
  EXPECT [[Source/TarnwickGame/CMakeLists.txt:@LINE@: tw_module(TarnwickGame ...) declares LAYER tools, which is no layer (engine, plugin, game or devtools)]])
tw_layering_case(a-module-named-like-a-tool-is-of-the-layer-it-declares
  FILE Plugins/VorbyWixlet/Source/VorbyWixletCore/CMakeLists.txt REPLACE [[LAYER devtools]] WITH [[LAYER plugin]]
  EXPECT PASS)
tw_layering_case(a-plugin-declared-devtools-is-a-developer-tool
  FILE Plugins/RZSave/Source/RZSave/Tests/SaveGameTests.cpp APPEND [[#include "Console/DevConsole.h"]]
  EXPECT [[Plugins/RZSave/Source/RZSave/Tests/SaveGameTests.cpp:@LINE@: includes "Console/DevConsole.h" of RZDeveloperConsole (devtools)]])
