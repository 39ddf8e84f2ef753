/*
 * Walks a table of module names and checks that each is registered, that its object is of the
 * expected sort, and that only the primary game module reports itself as a game module. A second
 * test reads the project name that should already be in place when tests run.
 */
#include "CoreMinimal.h"
#include "Misc/App.h"
#include "TarnwickGameModule.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace TarnwickRecordTesting;

namespace
{
// Kind drives two separate expectations: PrimaryGame is the one value that requires IsGameModule()
// to be true, and Default is the one that requires the engine's stock module object.
struct FModuleRow
{
    const char* Name;
    EModuleKind Kind;
};

constexpr auto Default = EModuleKind::Default;
constexpr auto Own = EModuleKind::Own;

const FModuleRow GModules[] = {
    {"VorbyWixletCore", Own},         {"VorbyWixletCommands", Own},   {"VorbyWixletWindows", Own},
    {"RZCommonMultiplayer", Default},
    {"RZWorldSeed", Default},         {"RZSaveLoad", Own},            {"RZPersistentReferences", Default},
    {"RZPlayerStart", Default},       {"RZTimeOfDay", Default},       {"RZDynamicSpawning", Default},
    {"RZEnvironmentCold", Default},   {"RZHeatField", Default},       {"RZLightDirector", Default},
    {"RZCampsites", Default},         {"MeshBlend", Own},             {"RZBehaviorTree", Default},
    {"RZBehaviorTreeAngelscript", Own},
    {"RZUtils", Default},             {"RZCallbackSystem", Default},  {"RZDeveloperConsole", Own},
    {"RZDialogue", Default},          {"RZFogOfWar", Default},        {"RZGridQuery", Default},
    {"RZImpostorCollision", Default}, {"RZInteraction", Default},     {"RZWorldMap", Default},
    {"RZLocations", Default},         {"RZSpatialStreaming", Default}, {"RZTasks", Default},
    {"VorbyQuestEditorRuntime", Default}, {"VoronoiDiagram", Own}, {"RZWidgetLibrary", Default},
    {"VorbyCommonGraph", Default},    {"RZAchievements", Default},    {"RZDataCoordinator", Default},
    {"RZAttributeContribution", Default}, {"RZAggressionDebugger", Default},
    {"RZWorldDebug", Own},
    {"TarnwickCore", Default},        {"TarnwickWorld", Default},
    {"TarnwickCharacters", Default},  {"TarnwickAbilities", Default}, {"TarnwickNavigation", Default},
    {"TarnwickAI", Default},          {"TarnwickQuests", Default},    {"TarnwickMap", Default},
    {"TarnwickPopulation", Default},  {"TarnwickGeneration", Default}, {"TarnwickConstruction", Default},
    {"TarnwickEnvironment", Default}, {"TarnwickUI", Own},            {"TarnwickDevTools", Own},
    {"TarnwickGame", EModuleKind::PrimaryGame}, {"TarnwickSession", Default},
};
}

TEST(GameModuleRegistrations, EveryModuleIsRegisteredAndOnlyTheGameModuleIsAGameModule)
{
    for (const FModuleRow& Row : GModules)
    {
        IModuleInterface* Module = ExpectModuleRegistered(Row.Name);
        // Stops the test at the first missing module, because the checks below dereference the
        // pointer.
        ASSERT_NE(Module, nullptr) << Row.Name;
        EXPECT_EQ(Module->IsGameModule(), Row.Kind == EModuleKind::PrimaryGame) << Row.Name;
        // Default modules are the engine's default module object; the others have classes of their own.
        const bool bDefaultObject = typeid(*Module) == typeid(FDefaultModuleImpl);
        // typeid compares the exact dynamic type, so even a class derived from FDefaultModuleImpl
        // counts as a module's own. For TarnwickGame the kind is PrimaryGame, so this side is
        // false and a class of its own is required.
        EXPECT_EQ(bDefaultObject, Row.Kind == Default) << Row.Name;
    }
    // A null module and a module of another class both give null here, so this one check covers
    // both failures.
    EXPECT_NE(dynamic_cast<FTarnwickGameModule*>(FModuleManager::Get().GetModule(FName("TarnwickGame"))), nullptr);
}

TEST(GameModuleRegistrations, TheGameModuleNamesTheProjectWhileTheProgramLoads)
{
    // Nothing in the test sets the name, so it has to be set before the test body starts.
    EXPECT_STREQ(FApp::GetProjectName(), "Tarnwick");
}
