// What scripts reach of the quest state subsystem: its functions and events by name against the
// reflection, a script that finds the subsystem and its actor and hears the tracked quest change,
// and the quest assets the subsystem takes from the asset manager by their compile state.

#include "Engine/AssetManager.h"
#include "Engine/EngineLoop.h"
#include "Logging/LogCapture.h"
#include "Quest/RZ_QuestReplicationActor.h"
#include "Quest/RZ_QuestStateSubsystem.h"
#include "QuestTestGraph.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// The quest asset's read-only operations, the objective's identity, the script verb's events and
// its aux-state calls, the script start condition's and action's events, and the function
// library's objective bundles (the verb's GetScriptClass is a global of the script engine, not a
// reflected name).
const FScriptNameEntry QuestGraphNames[] = {
    {"URZ_QuestAsset", "GetQuestTag", EScriptName::Function},
    {"URZ_QuestAsset", "GetQuestType", EScriptName::Function},
    {"URZ_QuestAsset", "GetQuestName", EScriptName::Function},
    {"URZ_QuestAsset", "GetQuestDescription", EScriptName::Function},
    {"URZ_QuestAsset", "IsHiddenQuest", EScriptName::Function},
    {"URZ_QuestAsset", "GetObjectiveName", EScriptName::Function},
    {"URZ_QuestAsset", "GetObjectiveState", EScriptName::Function},
    {"FRZ_QuestObjective", "Quest", EScriptName::Property},
    {"FRZ_QuestObjective", "Objective", EScriptName::Property},
    {"URZ_QuestVerbAngelscriptBase", "K2_ProcessTrigger", EScriptName::Override},
    {"URZ_QuestVerbAngelscriptBase", "K2_ShouldComplete", EScriptName::Override},
    {"URZ_QuestVerbAngelscriptBase", "K2_SetupWorldState", EScriptName::Override},
    {"URZ_QuestVerbAngelscriptBase", "K2_RemoveWorldState", EScriptName::Override},
    {"URZ_QuestVerbAngelscriptBase", "K2_GetVerbState", EScriptName::Override},
    {"URZ_QuestVerbAngelscriptBase", "K2_GetToReplicateVerbRepresentationState", EScriptName::Override},
    {"URZ_QuestVerbAngelscriptBase", "K2_GetVerbEditorTitle", EScriptName::Override},
    {"URZ_QuestVerbAngelscriptBase", "K2_SetupAuxState", EScriptName::Override},
    {"URZ_QuestVerbAngelscriptBase", "K2_GetPayloadType", EScriptName::Override},
    {"URZ_QuestVerbAngelscriptBase", "K2_GetPayloadCategory", EScriptName::Override},
    {"URZ_QuestVerbAngelscriptBase", "K2_Validate", EScriptName::Override},
    {"URZ_QuestVerbAngelscriptBase", "K2_GetAuxState", EScriptName::Function},
    {"URZ_QuestVerbAngelscriptBase", "K2_SetAuxState", EScriptName::Function},
    {"URZ_QuestStartConditionAngelscriptBase", "K2_IsConditionMet", EScriptName::Override},
    {"URZ_QuestStartConditionAngelscriptBase", "K2_GetDebugConditionContext", EScriptName::Override},
    {"URZ_QuestStartConditionAngelscriptBase", "K2_Validate", EScriptName::Override},
    {"URZ_QuestActionAngelscriptBase", "K2_CanExecute", EScriptName::Override},
    {"URZ_QuestActionAngelscriptBase", "K2_ExecuteAction", EScriptName::Override},
    {"URZ_QuestActionAngelscriptBase", "K2_Validate", EScriptName::Override},
    {"URZ_QuestFunctionLibrary", "GetActiveObjectivesBundleFromQuest", EScriptName::Function},
    {"URZ_QuestFunctionLibrary", "GetCompletedObjectivesBundleFromQuest", EScriptName::Function},
    {"FRZ_ActiveObjectiveBundleEntry", "DisplayType", EScriptName::Property},
    {"FRZ_ActiveObjectiveBundleEntry", "NodeID", EScriptName::Property},
    {"FRZ_ActiveObjectiveBundle", "bUsesFlow", EScriptName::Property},
    {"FRZ_ActiveObjectiveBundle", "FlowType", EScriptName::Property},
    {"FRZ_ActiveObjectiveBundle", "ObjectiveBundle", EScriptName::Property},
};
// Both the name table and the script snippets below take the class name from this one string, so
// they test the same class.
constexpr const char* QuestState = "URZ_QuestStateSubsystem";
// The Event rows are the delegates that the snippets further down bind with AddUFunction; the
// Function rows are called there as well.
const FScriptNameEntry QuestStateNames[] = {
    {QuestState, "GetQuestReplicationActor", EScriptName::Function},
    {QuestState, "GetQuestAssetByTag", EScriptName::Function},
    {QuestState, "TrackQuest", EScriptName::Function},
    {QuestState, "GetCurrentlyTrackedQuest", EScriptName::Function},
    {QuestState, "OnCurrentlyTrackedQuestChanged", EScriptName::Event},
    {QuestState, "OnQuestDeactivated", EScriptName::Event},
    {QuestState, "OnQuestReplicationActorBecameAvailable", EScriptName::Event},
};
// The replication actor's queries, the one multicast scripts call, and its events.
constexpr const char* QuestActor = "ARZ_QuestReplicationActor";
// The last two rows name a struct instead of the actor, so they spell out their owner: they are
// the fields a script reads from an active objective entry.
const FScriptNameEntry QuestActorNames[] = {
    {QuestActor, "GetActiveQuests", EScriptName::Function},
    {QuestActor, "GetCompletedQuests", EScriptName::Function},
    {QuestActor, "GetQuestsReadyForTurnIn", EScriptName::Function},
    {QuestActor, "GetActiveObjectives", EScriptName::Function},
    {QuestActor, "GetCompletedObjectives", EScriptName::Function},
    {QuestActor, "GetActiveObjectivesForQuest", EScriptName::Function},
    {QuestActor, "GetCompletedObjectivesForQuest", EScriptName::Function},
    {QuestActor, "GetQuestObjectiveState", EScriptName::Function},
    {QuestActor, "GetQuestObjectiveAuxState", EScriptName::Function},
    {QuestActor, "IsQuestActive", EScriptName::Function},
    {QuestActor, "IsQuestCompleted", EScriptName::Function},
    {QuestActor, "IsQuestReadyForTurnIn", EScriptName::Function},
    {QuestActor, "IsQuestPendingActivation", EScriptName::Function},
    {QuestActor, "IsObjectiveActive", EScriptName::Function},
    {QuestActor, "IsObjectiveCompleted", EScriptName::Function},
    {QuestActor, "MC_MarkQuestReadyForTurnIn", EScriptName::Function},
    {QuestActor, "OnObjectiveRepresentationChanged", EScriptName::Event},
    {QuestActor, "OnQuestActivated", EScriptName::Event},
    {QuestActor, "OnQuestCompleted", EScriptName::Event},
    {QuestActor, "OnObjectiveActivated", EScriptName::Event},
    {QuestActor, "OnObjectiveCompleted", EScriptName::Event},
    {"FRZ_ActiveQuestObjective", "QuestObjective", EScriptName::Property},
    {"FRZ_ActiveQuestObjective", "RepresentationState", EScriptName::Property},
};
// Each entry pairs a type with a piece of script in which Self has that type. Static functions are
// reached through the namespace RZ_QuestStateSubsystem, without the leading U, while the handle
// types keep their full names. The null targets, empty tags and the name X are there to give the
// calls arguments of the right type.
const FScriptReachEntry QuestStateReach[] = {
    {"UObject", "URZ_QuestStateSubsystem@ S = RZ_QuestStateSubsystem::Get(Self);"},
    {"UObject", "ARZ_QuestReplicationActor@ A = RZ_QuestStateSubsystem::GetQuestReplicationActor(Self);"},
    {QuestState, "URZ_QuestAsset@ Q = Self.GetQuestAssetByTag(FGameplayTag()); bool B = Self.TrackQuest(FGameplayTag()); FGameplayTag T = Self.GetCurrentlyTrackedQuest();"},
    {QuestState, "Self.OnCurrentlyTrackedQuestChanged.AddUFunction(null, FName(\"X\")); Self.OnQuestDeactivated.AddUFunction(null, FName(\"X\"));"},
    {QuestState, "Self.OnQuestReplicationActorBecameAvailable.AddUFunction(null, FName(\"X\"));"},
};

// A quest screen: finds the subsystem of its world, follows the tracked quest, and tracks one.
const char* const TrackerScript = R"(
class UScriptQuestTracker : UObject
{
    UPROPERTY() FString Heard;
    void TrackedChanged(const FGameplayTag&in Quest) { Heard += Quest.TagName.ToString() + ";"; }
}
int Follow(UObject@ WorldContext, UObject@ Tracker)
{
    URZ_QuestStateSubsystem@ Quests = RZ_QuestStateSubsystem::Get(WorldContext);
    if (Quests is null) return -1;
    ARZ_QuestReplicationActor@ Actor = RZ_QuestStateSubsystem::GetQuestReplicationActor(WorldContext);
    if (Actor is null) return -2;
    Quests.OnCurrentlyTrackedQuestChanged.AddUFunction(Tracker, FName("TrackedChanged"));
    FGameplayTag Quest;
    Quest.TagName = FName("Test.Quest.A");
    return Quests.TrackQuest(Quest) ? 1 : 0;
}
)";
}

TEST(QuestStateScripts, EveryNameTheQuestGraphsGiveScriptsIsReachable)
{
    // The finder returns the names it could not reach, so the comparison with an empty array shows
    // which rows failed instead of a bare false.
    EXPECT_EQ(FindNamesScriptsCannotReach(QuestGraphNames), TArray<FString>());
}

TEST(QuestStateScripts, EveryNameTheQuestStateGivesScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(QuestStateNames), TArray<FString>());
    EXPECT_EQ(FindNamesScriptsCannotReach(QuestActorNames), TArray<FString>());
    // The tables above check names and kinds, not signatures. Compiling the snippets also covers
    // argument and return types: TrackQuest has to accept an FGameplayTag and give a bool, or its
    // snippet does not compile.
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("QuestStateReach"), QuestStateReach));
}

// The script bases of verbs, start conditions and actions each give script classes a validation
// event of their own to override, as the editor's validation calls it.
TEST(QuestStateScripts, AScriptClassOverridesTheValidationOfEachQuestBase)
{
    FScriptHost Host;
    // A failed compile stops the test here, because the lookups below need all three classes. Each
    // override has to repeat the base event's signature, including the out parameter and const,
    // since the script compiler rejects an override that matches no base method.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("QuestValidation"), TEXT("QuestValidation.as"), R"(
        class UScriptValidatedVerb : URZ_QuestVerbAngelscriptBase
        {
            void K2_Validate(FRZ_ValidationContext&out ValidationContext) const override {}
        }
        class UScriptValidatedCondition : URZ_QuestStartConditionAngelscriptBase
        {
            void K2_Validate(FRZ_ValidationContext&out ValidationContext) const override {}
        }
        class UScriptValidatedAction : URZ_QuestActionAngelscriptBase
        {
            void K2_Validate(FRZ_ValidationContext&out ValidationContext) const override {}
        }
    )"));
    // Compiling shows that the declarations are accepted; this asks the host, class by class,
    // whether it sees K2_Validate as overridden. The class name is printed on failure because the
    // three checks share one line.
    for (const TCHAR* ClassName : {TEXT("UScriptValidatedVerb"), TEXT("UScriptValidatedCondition"), TEXT("UScriptValidatedAction")})
    {
        EXPECT_TRUE(Host.DoesScriptOverride(Host.FindScriptClass(ClassName), TEXT("K2_Validate"))) << ClassName;
    }
}

TEST(QuestStateScripts, AScriptFindsTheQuestStateAndHearsTheTrackedQuestChange)
{
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init({}));
    UWorld* World = Loop.GetWorld();
    URZ_QuestStateSubsystem* State = URZ_QuestStateSubsystem::Get(World);
    ASSERT_NE(State, nullptr);
    auto Graph = std::make_unique<FQuestTestGraph>(QuestTestTags::QuestA);
    // The quest is registered before the state is initialized, the same order that
    // FQuestWorldTest::Begin uses.
    ASSERT_TRUE(State->RegisterQuest(Graph->Asset));
    State->TryInitializeQuestState();
    ARZ_QuestReplicationActor* Actor = URZ_QuestStateSubsystem::GetQuestReplicationActor(World);
    ASSERT_NE(Actor, nullptr);
    // Tracking is refused for a quest that is not active, and Follow would then return 0. The tag
    // goes straight into the active list instead of through StartQuest, which also makes a first
    // quest the tracked one; this way the change comes from the script's own call.
    Actor->MutableActiveQuests().Add(QuestTestTags::QuestA);

    {
        // The host lives in this inner block, so it is gone before the graph is released, the loop
        // exits and garbage is collected.
        FScriptHost Host;
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("QuestTracker"), TEXT("QuestTracker.as"), TrackerScript));
        UClass* TrackerClass = Host.FindScriptClass(TEXT("UScriptQuestTracker"));
        ASSERT_NE(TrackerClass, nullptr);
        // The class exists only in script and has no C++ type, so the object is created from its
        // UClass and held as a plain UObject.
        UObject* Tracker = NewObject<UObject>(State, TrackerClass);
        // The result tells where Follow stopped: -1 without a subsystem, -2 without the
        // replication actor, 0 when tracking was refused and 1 when it was accepted.
        EXPECT_EQ(RunScriptIntFunction(Host, TEXT("QuestTracker"), "int Follow(UObject@, UObject@)", {World, Tracker}), TOptional<int32>(1));
        EXPECT_EQ(State->GetCurrentlyTrackedQuest(), QuestTestTags::QuestA);
        // Heard is declared in the script, so its value can be read here only through the
        // reflected property.
        const FStrProperty* Heard = CastField<FStrProperty>(TrackerClass->FindPropertyByName(TEXT("Heard")));
        ASSERT_NE(Heard, nullptr);
        // The handler appends the tag and a semicolon per call, so this exact text means it ran
        // once. A second broadcast for the same change would give "Test.Quest.A;Test.Quest.A;" and
        // fail.
        EXPECT_EQ(*Heard->ContainerPtrToValuePtr<FString>(Tracker), TEXT("Test.Quest.A;"));
        // Untracking is heard too, with the empty tag.
        EXPECT_TRUE(State->TrackQuest(FGameplayTag()));
        // An empty tag holds the name None, which the handler writes like any other. The earlier
        // text is still in front of it, and the binding made in Follow outlasts that call.
        EXPECT_EQ(*Heard->ContainerPtrToValuePtr<FString>(Tracker), TEXT("Test.Quest.A;None;"));
    }
    // Releasing the graph takes its asset out of the root set, and the loop exits next. The
    // collection comes last, when neither of them holds the asset any more.
    Graph.reset();
    Loop.Exit();
    CollectGarbage();
}

// Only quest assets whose graph compiled cleanly are taken from the asset manager: one that was
// never compiled, compiled with warnings or with errors is logged and left out, so its start
// triggers never listen and it is not found by its tag.
TEST(QuestStateAssets, OnlyCleanlyCompiledQuestAssetsAreLoaded)
{
    // The manager has to be in place before the assets are added to it below and before the engine
    // loop starts, as the subsystem takes its quests from it.
    ASSERT_NE(UAssetManager::InstallAssetManager(), nullptr);
    struct FCase
    {
        const TCHAR* Name;
        FGameplayTag Tag;
        ERZ_CompilationState State;
        bool bLoaded;
    };
    // Each case has its own tag, so a lookup by tag can find no other case's asset. The fourth
    // borrows the event tag, which serves here simply as one more distinct tag.
    const FCase Cases[] = {
        {TEXT("Q_Compiled"), QuestTestTags::QuestA, ERZ_CompilationState::Compiled, true},
        {TEXT("Q_Uncompiled"), QuestTestTags::QuestB, ERZ_CompilationState::Uncompiled, false},
        {TEXT("Q_Warning"), QuestTestTags::QuestC, ERZ_CompilationState::Warning, false},
        {TEXT("Q_Error"), QuestTestTags::Event, ERZ_CompilationState::Error, false},
    };
    // The graphs keep their assets rooted, so the assets outlive the engine loop that runs in the
    // block below.
    std::vector<std::unique_ptr<FQuestTestGraph>> Graphs;
    for (const FCase& Case : Cases)
    {
        std::unique_ptr<FQuestTestGraph>& Graph = Graphs.emplace_back(std::make_unique<FQuestTestGraph>(Case.Tag));
        UPackage* Package = CreatePackage(*(FString(TEXT("/Game/QuestStateTests/")) + Case.Name));
        // The graph creates its asset in the transient package under a name made from the tag.
        // Moving it gives it the path the manager is told about, such as
        // /Game/QuestStateTests/Q_Compiled.Q_Compiled, and the name that the log message is
        // checked for.
        ASSERT_TRUE(Graph->Asset->Rename(Case.Name, Package));
        // The graph's constructor marks its asset as Compiled, so the state under test has to be
        // set afterwards.
        Graph->Asset->CompilationState = Case.State;
        ASSERT_TRUE(UAssetManager::Get().AddPrimaryAsset(FPrimaryAssetId(FPrimaryAssetType(TEXT("VorbyQuestAsset")), FName(Case.Name)),
                                                         FSoftObjectPath(Graph->Asset)));
    }
    {
        // The capture starts before the loop, so that errors logged during Init are caught too,
        // and it is destroyed after the loop.
        FLogCapture Capture;
        FEngineLoop Loop;
        ASSERT_TRUE(Loop.Init({}));
        Loop.Tick(0.1f);
        URZ_QuestStateSubsystem* State = URZ_QuestStateSubsystem::Get(Loop.GetWorld());
        ASSERT_NE(State, nullptr);
        // Without this check the three rejected cases would also pass if loading had not finished,
        // since nothing would be found by tag yet.
        ASSERT_TRUE(State->AreQuestsLoaded());
        for (const FCase& Case : Cases)
        {
            SCOPED_TRACE(Case.Name);
            EXPECT_EQ(State->GetQuestAssetByTag(Case.Tag) != nullptr, Case.bLoaded);
            const FString Logged = FString::Printf(TEXT("Cannot initiate quest [%s] because its compile state is not valid"), Case.Name);
            // The log is checked both ways: Q_Compiled must not produce the error, the other three
            // must. The text has to match the subsystem's message, including the asset name in
            // brackets.
            EXPECT_EQ(Capture.Contains(FName(TEXT("LogRZQuestStateSubsystem")), ELogVerbosity::Error, *Logged), !Case.bLoaded);
        }
        // Of the four assets offered, Q_Compiled alone remains.
        EXPECT_EQ(State->GetLoadedQuests().Num(), 1);
        Loop.Exit();
    }
    // The assets lose their roots first, then the manager that lists them goes, and the collection
    // runs last.
    Graphs.clear();
    UAssetManager::UninstallAssetManager();
    CollectGarbage();
}
