/*
 * Drives the console's state sampler with a registry of two cheat classes whose readers answer
 * from the shared GReader. The fixture installs that registry, starts a game world with one player
 * controller and gives the sampler a clock moved only by Time and Tick, so deadlines and
 * resampling are under the test's control. Repeated Sample calls first build the list of items in
 * limited steps, then visit the items, run their readers and keep entries for values away from
 * their default. The remaining tests cover the category mask, the project or engine origin of a
 * class, and variables described as stored arguments.
 */
#include "Engine/DebugCameraController.h"
#include "Engine/Player.h"
#include "Engine/World.h"
#include "GameFramework/CheatManager.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsoleOrigin.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleStateBuilder.h"
#include "RZ_ConsoleStateSampler.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/GarbageCollection.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UObjectIterator.h"

#include <gtest/gtest.h>

namespace
{
// The project categories no project console variable of this program falls in: a mask of these
// bits sees the test's declared states only.
constexpr uint32 ProjectNetworkingOnly = 1u << static_cast<uint32>(ERZ_ConsoleStateCategory::Networking);
// Fourteen bits, 0x3FFF: seven project categories in the low bits and the same seven for the
// engine above them.
constexpr uint32 EveryCategory = (1u << 14) - 1;

// The sampler creates the reader objects itself, so a test has no instance to configure. It
// scripts them and counts their calls through this one global, which SetUp clears for each test.
struct FTwReaderScript
{
    // What the reader of "Sampler.Flag" reports: 0 false, 1 true, 2 Number(1.0), 3 Unavailable.
    int32 FlagMode = 0;
    int32 FlagReads = 0;
    int32 ManyReads = 0;
    // The controller the flag's reader was last given.
    TWeakObjectPtr<APlayerController> FlagPlayer;
};
FTwReaderScript GReader;

// Starts from the Boolean builder and then overwrites kind and baseline, so it also serves for
// number states. Every state begins in Networking; a later Category call replaces that, as the
// lamp state does with Gameplay.
URZ_ConsoleStateBuilder* MakeState(const TCHAR* Id, ERZ_ConsoleStateKind Kind, const TCHAR* Baseline)
{
    URZ_ConsoleStateBuilder* State = URZ_ConsoleState::Boolean(Id);
    State->Kind = Kind;
    State->Baseline = FString(Baseline);
    State->Category(ERZ_ConsoleStateCategory::Networking);
    return State;
}
} // namespace

// Actors that the counting state counts: true when lit, a failed reading when broken.
class ATwSamplerLamp : public AActor
{
    DECLARE_CLASS(ATwSamplerLamp, AActor)

public:
    ATwSamplerLamp() = default;
    bool bLit = false;
    bool bBroken = false;
};
IMPLEMENT_CLASS(ATwSamplerLamp);

// One command with three kinds of state: a flag whose answer the test scripts, a flag that belongs
// to the server, and a count over the actors of a class.
class UTwSamplerCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwSamplerCheat, URZ_ConsoleCheat)

public:
    UTwSamplerCheat() = default;
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        Command->Name(TEXT("tw.Test.Sampler.Flag"))->Local()->ExecuteByName(TEXT("Run"));
        Command->State(MakeState(TEXT("Sampler.Flag"), ERZ_ConsoleStateKind::Boolean, TEXT("false"))->Label(TEXT("Flag"))->ReadByName(TEXT("ReadFlag")));
        URZ_ConsoleStateBuilder* Server = MakeState(TEXT("Sampler.ServerFlag"), ERZ_ConsoleStateKind::Boolean, TEXT("false"));
        Server->Scope = ERZ_ConsoleStateScope::Server;
        Command->State(Server->ReadByName(TEXT("ReadTrue")));
        URZ_ConsoleStateBuilder* Lamps = MakeState(TEXT("Sampler.LitLamps"), ERZ_ConsoleStateKind::Number, TEXT("0"));
        // With an actor class set, the reader is run for single actors through Context->Actor, and
        // the sampler combines the answers into the state's number.
        Lamps->ActorClass = ATwSamplerLamp::StaticClass();
        Command->State(Lamps->Category(ERZ_ConsoleStateCategory::Gameplay)->ReadByName(TEXT("ReadLamp")));
    }
    // The command itself is never the subject here; Run exists so that the name given to
    // ExecuteByName can be resolved.
    void Run(URZ_ConsoleExecution*) {}
    void ReadFlag(URZ_ConsoleStateContext* Context) const
    {
        // Counted before the answer is chosen, so a reading that ends as unavailable counts as
        // well.
        ++GReader.FlagReads;
        GReader.FlagPlayer = Context->Player;
        switch (GReader.FlagMode)
        {
        case 0: Context->Boolean(false); break;
        case 1: Context->Boolean(true); break;
        case 2: Context->Number(1.0); break;
        default: Context->Unavailable(TEXT("No flag here.")); break;
        }
    }
    void ReadTrue(URZ_ConsoleStateContext* Context) const
    {
        ++GReader.ManyReads;
        Context->Boolean(true);
    }
    void ReadLamp(URZ_ConsoleStateContext* Context) const
    {
        const ATwSamplerLamp* Lamp = Cast<ATwSamplerLamp>(Context->Actor.Get());
        // Saying nothing is how this reader fails: for a broken lamp no value reaches the context,
        // and the sampler has to treat that actor as not sampled.
        if (Lamp && !Lamp->bBroken) Context->Boolean(Lamp->bLit);
    }
};
IMPLEMENT_CLASS(UTwSamplerCheat)
    .Function("Run", &ThisClass::Run, FUNC_None, {"Context"})
    .Function("ReadFlag", &ThisClass::ReadFlag, FUNC_Const, {"Context"})
    .Function("ReadTrue", &ThisClass::ReadTrue, FUNC_Const, {"Context"})
    .Function("ReadLamp", &ThisClass::ReadLamp, FUNC_Const, {"Context"});

// 300 states that are always true (not at their default), and one that repeats the flag's id.
class UTwSamplerManyCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwSamplerManyCheat, URZ_ConsoleCheat)

public:
    UTwSamplerManyCheat() = default;
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        Command->Name(TEXT("tw.Test.Sampler.Many"))->Local()->ExecuteByName(TEXT("Run"));
        // Its reader always answers true, so if the repeated id were sampled as well, the flag
        // would be listed as changed even while the scripted flag is false.
        Command->State(MakeState(TEXT("Sampler.Flag"), ERZ_ConsoleStateKind::Boolean, TEXT("false"))->ReadByName(TEXT("ReadTrue")));
        // 300 is well above the limits of 128 for entries, visits and build steps. The padded
        // index keeps the ids the same length and easy to match with their position.
        for (int32 Index = 0; Index < 300; ++Index)
        {
            Command->State(MakeState(*FString::Printf(TEXT("Sampler.Many.%03d"), Index), ERZ_ConsoleStateKind::Boolean, TEXT("false"))
                               ->ReadByName(TEXT("ReadTrue")));
        }
    }
    void Run(URZ_ConsoleExecution*) {}
    void ReadTrue(URZ_ConsoleStateContext* Context) const
    {
        // Shares its counter with the server flag's reader in the other class, so ManyReads is the
        // number of all readings except those of the scripted flag and the lamps.
        ++GReader.ManyReads;
        Context->Boolean(true);
    }
};
IMPLEMENT_CLASS(UTwSamplerManyCheat)
    .Function("Run", &ThisClass::Run, FUNC_None, {"Context"})
    .Function("ReadTrue", &ThisClass::ReadTrue, FUNC_Const, {"Context"});

namespace
{
// 0.1 has no exact float, which is the point of this value: the default shown later is the nearest
// float, written as 0.100000001.
TAutoConsoleVariable<float> CVarTwSamplerTenth(TEXT("tw.Test.Sampler.Tenth"), 0.1f, TEXT("A float never set before the inventory."));

// A world with one player controller, the sampler classes as the registry and a clock the test moves.
class FTwStateSamplerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GReader = {};
        URZ_ConsoleRegistry* Registry =
            URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom({UTwSamplerCheat::StaticClass(), UTwSamplerManyCheat::StaticClass()}));
        // The registry holds the id Sampler.Flag twice and still reports no error; dropping the
        // repetition is left to the sampler.
        ASSERT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("SamplerMap")));
        World->InitWorld();
        World->InitializeActorsForPlay(FURL(TEXT("SamplerMap")));
        World->BeginPlay();
        Player = World->SpawnActor<APlayerController>(APlayerController::StaticClass());
        ASSERT_NE(Player, nullptr);
        // Returns the current time first and moves it afterwards, so within one call the readings
        // are Time, Time + Tick, Time + 2 * Tick and so on. With Tick at 0 no deadline is ever
        // reached.
        Sampler.Clock = [this] {
            const double Now = Time;
            Time += Tick;
            return Now;
        };
    }
    // The registry and the world are let go before the collection, so that their objects can be
    // freed. The world is checked because TearDown also runs when SetUp stopped at a failed
    // ASSERT.
    void TearDown() override
    {
        URZ_ConsoleRegistry::Reset();
        if (World) World->DestroyWorld(false);
        CollectGarbage();
    }
    // Samples until the build is done (bounded), leaving every item visited once.
    void SampleUntilBuilt(uint32 Mask, bool bServer = false)
    {
        // The first call is forced, since before it the sampler is not building and has nothing
        // waiting, and the loop would end at once. The limit of 1000 turns a build that never ends
        // into a failure in place of a hang.
        for (int32 Call = 0; Call < 1000 && (Call == 0 || Sampler.IsBuilding() || Sampler.GetNumNotYetSampled() > 0); ++Call)
        {
            Sampler.Sample(Player, Mask, bServer);
        }
        ASSERT_FALSE(Sampler.IsBuilding());
    }
    // Null means that the state is not listed, for instance because it is at its default or its
    // category is not selected. The pointer leads into the sampler's own entries, so look it up
    // again after further Sample calls.
    const FRZ_ConsoleStateEntry* Find(const TCHAR* Id) const
    {
        return Sampler.GetEntries().FindByPredicate([Id](const FRZ_ConsoleStateEntry& Entry) { return Entry.Id == Id; });
    }
    // Items are read again only after this interval. Without the step a changed answer from a
    // reader would not show up.
    void NextSecond() { Time += FRZ_ConsoleStateSampler::ResampleSeconds; }

    UWorld* World = nullptr;
    APlayerController* Player = nullptr;
    FRZ_ConsoleStateSampler Sampler;
    double Time = 100.0;
    // How far the clock moves each time the sampler reads it (0: frozen).
    double Tick = 0.0;
};

TEST_F(FTwStateSamplerTest, OneCallTakesAtMost128BuildStepsAnd128Visits)
{
    // Each call takes at most 128 build steps, so the 303 declared states and every console
    // variable take several calls; a finished build visits at most 128 items per call.
    Sampler.Sample(Player, EveryCategory, false);
    EXPECT_TRUE(Sampler.IsBuilding());
    // At most, not exactly: a step can be spent on something that adds no item, such as the
    // repeated flag id.
    EXPECT_LE(Sampler.GetItems().Num(), FRZ_ConsoleStateSampler::MaxBuildSteps);
    int32 Calls = 1;
    for (int32 Before = Sampler.GetItems().Num(); Sampler.IsBuilding() && Calls < 1000; ++Calls)
    {
        Sampler.Sample(Player, EveryCategory, false);
        EXPECT_LE(Sampler.GetItems().Num() - Before, FRZ_ConsoleStateSampler::MaxBuildSteps);
        Before = Sampler.GetItems().Num();
    }
    // More than 300 declared states at 128 steps a call cannot be done in two calls, which cover
    // 256 steps.
    EXPECT_GE(Calls, 3);
    ASSERT_FALSE(Sampler.IsBuilding());
    // Makes sure that one call cannot visit everything, otherwise the limit checked below would
    // not be put to the test.
    ASSERT_GT(Sampler.GetItems().Num(), 2 * FRZ_ConsoleStateSampler::MaxVisitsPerCall);
    const int32 Waiting = Sampler.GetNumNotYetSampled();
    GReader.ManyReads = 0;
    NextSecond();
    Sampler.Sample(Player, EveryCategory, false);
    // The clock stands still during the call, so no deadline ends it early and only the limit on
    // visits can hold the count down.
    EXPECT_LE(GReader.ManyReads, FRZ_ConsoleStateSampler::MaxVisitsPerCall);
    EXPECT_GE(Waiting - Sampler.GetNumNotYetSampled(), 0);
    EXPECT_LE(Waiting - Sampler.GetNumNotYetSampled(), FRZ_ConsoleStateSampler::MaxVisitsPerCall);
}

TEST_F(FTwStateSamplerTest, TheClockDeadlinesEndBuildingAndSamplingWithinTheCall)
{
    // The clock moves 0.15 ms per reading: building (0.5 ms) takes three steps a call (the flag,
    // the server flag; then the repeated flag id, which is skipped, and two of the many states).
    Tick = 0.00015;
    // Steps start at 0.15, 0.30 and 0.45 ms, and the next reading, 0.60, is past the 0.5 ms
    // allowed. The third step of this first call goes to the lamp state, whose Gameplay category
    // is outside the mask, so two items remain.
    Sampler.Sample(Player, ProjectNetworkingOnly, false);
    EXPECT_EQ(Sampler.GetItems().Num(), 2);
    Sampler.Sample(Player, ProjectNetworkingOnly, false);
    EXPECT_EQ(Sampler.GetItems().Num(), 4);
    // Freezes the clock so that the rest of the build is not cut short; only the call measured
    // below should meet a deadline.
    Tick = 0.0;
    SampleUntilBuilt(ProjectNetworkingOnly);
    // Building also sampled items, so the counts are cleared before the one call under test. The
    // second then has to pass to make the items due again.
    GReader = {};
    NextSecond();
    Tick = 0.0003;
    Sampler.Sample(Player, ProjectNetworkingOnly, false);
    // Readings at +0.3, +0.6 and +0.9 ms come before the deadline; the one at +1.2 ms does not.
    EXPECT_EQ(GReader.ManyReads + GReader.FlagReads, 3);
}

TEST_F(FTwStateSamplerTest, ThreeHundredNonDefaultStatesKeepTheFirst128InItemOrder)
{
    SampleUntilBuilt(ProjectNetworkingOnly);
    // The flag (false) is at its default; its id repeated on the second command is not sampled again.
    ASSERT_EQ(Sampler.GetEntries().Num(), FRZ_ConsoleStateSampler::MaxEntries);
    // The 300 states and the server flag (a standalone game samples server states itself).
    EXPECT_EQ(Sampler.GetOmitted(), 301 - FRZ_ConsoleStateSampler::MaxEntries);
    // The flag reads false, which is its baseline, so it is an item but not an entry.
    EXPECT_EQ(Find(TEXT("Sampler.Flag")), nullptr);
    EXPECT_EQ(Sampler.GetEntries()[0].Id, TEXT("Sampler.ServerFlag"));
    EXPECT_EQ(Sampler.GetEntries()[1].Id, TEXT("Sampler.Many.000"));
    // The server flag takes position 0 and the many states start at 1, so position 127, the last
    // of 128, holds number 126. The other 173 of the 301 changed states are only counted as
    // omitted.
    EXPECT_EQ(Sampler.GetEntries().Last().Id, TEXT("Sampler.Many.126"));
    const int32 Flags = Sampler.GetItems().FilterByPredicate([](const FRZ_ConsoleStateItem& Item) { return Item.Id == TEXT("Sampler.Flag"); }).Num();
    EXPECT_EQ(Flags, 1);
}

TEST_F(FTwStateSamplerTest, ReadersReportValuesWrongKindsAndReasons)
{
    struct FCase
    {
        int32 Mode;
        bool bListed;
        const TCHAR* Value;
        const TCHAR* Detail;
        bool bAvailable;
    };
    // Mode 2 answers a Boolean state with a number, so the entry is unavailable and the reported
    // 1.0 moves into the detail. The last row repeats the first to show that an entry disappears
    // again once the value is back at its default.
    const FCase Cases[] = {
        {0, false, TEXT(""), TEXT(""), true},
        {1, true, TEXT("true"), TEXT("Current state from a read-only cheat reader."), true},
        {2, true, TEXT("Unavailable"), TEXT("1.0"), false},
        {3, true, TEXT("Unavailable"), TEXT("No flag here."), false},
        {0, false, TEXT(""), TEXT(""), true},
    };
    for (const FCase& Case : Cases)
    {
        GReader.FlagMode = Case.Mode;
        NextSecond();
        SampleUntilBuilt(ProjectNetworkingOnly);
        // The mask selects 302 items, the flag, the server flag and the 300 others, so a full
        // round at 128 visits takes three calls. The fourth leaves some room.
        for (int32 Call = 0; Call < 4; ++Call) Sampler.Sample(Player, ProjectNetworkingOnly, false);
        const FRZ_ConsoleStateEntry* Entry = Find(TEXT("Sampler.Flag"));
        ASSERT_EQ(Entry != nullptr, Case.bListed) << "mode " << Case.Mode;
        // An unlisted row has no entry to compare, and the pointer is null here.
        if (!Case.bListed) continue;
        EXPECT_EQ(Entry->Label, TEXT("Flag"));
        EXPECT_EQ(Entry->Value, Case.Value);
        EXPECT_EQ(Entry->DefaultValue, TEXT("false"));
        EXPECT_EQ(Entry->Detail, Case.Detail);
        EXPECT_EQ(Entry->bAvailable, Case.bAvailable);
        EXPECT_EQ(Entry->Origin, ERZ_ConsoleOrigin::Project);
    }
}

TEST_F(FTwStateSamplerTest, TheContextAndReaderInstancesLiveThroughGarbageCollection)
{
    SampleUntilBuilt(ProjectNetworkingOnly);
    // Weak pointers watch the objects without keeping them alive, so surviving the collection has
    // to be the sampler's doing.
    TArray<TWeakObjectPtr<UObject>> Owned;
    for (TObjectIterator<URZ_ConsoleStateContext> It; It; ++It)
    {
        // The iterator sees every context in the process, including any that belong to another
        // sampler; the player tells which one is meant.
        if (It->Player.Get() != Player) continue;
        Owned.Add(*It);
        for (TObjectIterator<UObject> Inner; Inner; ++Inner)
        {
            // The reader instances are found by their outer, since the sampler gives no direct
            // access to them.
            if (Inner->GetOuter() == *It) Owned.Add(*Inner);
        }
    }
    // The context and the instance of each reader class (its outer is the context).
    ASSERT_EQ(Owned.Num(), 3);
    CollectGarbage();
    for (const TWeakObjectPtr<UObject>& Object : Owned) EXPECT_TRUE(Object.IsValid());
    // Being valid is not enough: the flag is switched to true to show that the surviving instances
    // can still be called and their answers still reach the entries.
    GReader.FlagMode = 1;
    NextSecond();
    for (int32 Call = 0; Call < 4; ++Call) Sampler.Sample(Player, ProjectNetworkingOnly, false);
    const FRZ_ConsoleStateEntry* Entry = Find(TEXT("Sampler.Flag"));
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->Value, TEXT("true"));
}

TEST_F(FTwStateSamplerTest, ServerStatesAreSampledByTheHostAndForRemoteClientsOnly)
{
    SampleUntilBuilt(ProjectNetworkingOnly);
    const FRZ_ConsoleStateEntry* Hosted = Find(TEXT("Sampler.ServerFlag"));
    ASSERT_NE(Hosted, nullptr);
    EXPECT_TRUE(Hosted->bServer);

    // A second sampler plays the part of the host sampling for a remote client, selected by the
    // last argument. It takes server states only, so out of all the networking states a single
    // item is left.
    FRZ_ConsoleStateSampler ForClient;
    ForClient.Clock = [] { return 5.0; };
    // Twenty calls are far more than the build needs at 128 steps each; the clock never moves, so
    // no call is cut short.
    for (int32 Call = 0; Call < 20; ++Call) ForClient.Sample(Player, ProjectNetworkingOnly, true);
    ASSERT_EQ(ForClient.GetItems().Num(), 1);
    EXPECT_EQ(ForClient.GetItems()[0].Id, TEXT("Sampler.ServerFlag"));

    // Without authority the controller stands for a client, which cannot read the server's state
    // for itself. Both the entry and the item have to be gone, not just hidden from the list.
    Player->SetRole(ROLE_AutonomousProxy);
    SampleUntilBuilt(ProjectNetworkingOnly | 1u);
    EXPECT_EQ(Find(TEXT("Sampler.ServerFlag")), nullptr);
    EXPECT_FALSE(Sampler.GetItems().ContainsByPredicate([](const FRZ_ConsoleStateItem& Item) { return Item.bServer; }));
    // The role is given back before TearDown destroys the world.
    Player->SetRole(ROLE_Authority);
}

// On a client the player's debug camera controller is an actor of the client's own, with authority
// there; it stands for the controller it took over from: its authority does not let the client
// sample server states, turning it on or off keeps the build, and readers get the player's own
// controller.
TEST_F(FTwStateSamplerTest, ADebugCameraOnAClientStandsForThePlayersOwnController)
{
    Player->SetRole(ROLE_AutonomousProxy);
    // Forces a cheat manager into being, since the debug camera is switched on and off through it.
    Player->AddCheats(true);
    UPlayer* Viewer = NewObject<UPlayer>();
    // Only this local variable refers to the viewer, which does not protect it from garbage
    // collection. The root reference does, and it is released at the end of the test.
    Viewer->AddToRoot();
    Viewer->SwitchController(Player);
    auto HasServerItem = [this] { return Sampler.GetItems().ContainsByPredicate([](const FRZ_ConsoleStateItem& Item) { return Item.bServer; }); };
    SampleUntilBuilt(ProjectNetworkingOnly);
    // The number of items before the camera is used. Both steps below must show the same number,
    // as a new or different build would change it or leave IsBuilding true.
    const int32 Built = Sampler.GetItems().Num();
    EXPECT_FALSE(HasServerItem());
    GReader.FlagMode = 1;
    NextSecond();
    for (int32 Call = 0; Call < 4; ++Call) Sampler.Sample(Player, ProjectNetworkingOnly, false);
    ASSERT_NE(Find(TEXT("Sampler.Flag")), nullptr);

    Player->CheatManager->ToggleDebugCamera();
    // Switching the camera on puts another controller in the viewer's hands, so it is read from
    // the viewer; Player still points to the original one.
    APlayerController* Debug = Viewer->PlayerController;
    ASSERT_TRUE(Debug && Debug->IsA<ADebugCameraController>());
    ASSERT_TRUE(Debug->HasAuthority()) << "the camera is the client's own actor";
    struct FStep
    {
        const char* Name;
        TFunction<APlayerController*()> Controller;
    };
    // The functions run when their step begins, not when the table is built. The order matters:
    // the camera is switched off through the debug controller's own cheat manager, after the
    // checks with the camera on are done.
    const FStep Steps[] = {
        {"camera on", [&] { return Debug; }},
        {"camera off", [&] {
             Debug->CheatManager->ToggleDebugCamera();
             return Viewer->PlayerController.Get();
         }},
    };
    for (const FStep& Step : Steps)
    {
        SCOPED_TRACE(Step.Name);
        APlayerController* Controller = Step.Controller();
        ASSERT_NE(Controller, nullptr);
        // Cleared so that the pointer checked at the end of the step can only come from a reading
        // made during it.
        GReader.FlagPlayer.Reset();
        NextSecond();
        for (int32 Call = 0; Call < 4; ++Call) Sampler.Sample(Controller, ProjectNetworkingOnly, false);
        EXPECT_FALSE(Sampler.IsBuilding()) << "no new build";
        EXPECT_EQ(Sampler.GetItems().Num(), Built);
        EXPECT_FALSE(HasServerItem());
        EXPECT_EQ(Find(TEXT("Sampler.ServerFlag")), nullptr);
        EXPECT_NE(Find(TEXT("Sampler.Flag")), nullptr) << "the entries are kept";
        EXPECT_EQ(GReader.FlagPlayer.Get(), Player) << "the reader is given the player's own controller";
    }
    EXPECT_EQ(Viewer->PlayerController, Player);

    // A camera whose player controller is gone stands for no controller.
    Player->CheatManager->ToggleDebugCamera();
    // Read again because the camera was switched on a second time, and the earlier pointer need
    // not be the controller now in use.
    Debug = Viewer->PlayerController;
    ASSERT_TRUE(Debug && Debug->IsA<ADebugCameraController>());
    Player->Destroy();
    // With the original controller destroyed there is nobody to sample for, and Sample says so by
    // returning false.
    EXPECT_FALSE(Sampler.Sample(Debug, ProjectNetworkingOnly, false));
    Viewer->RemoveFromRoot();
}

TEST_F(FTwStateSamplerTest, EngineOnlyMasksNeverSampleProjectStatesOrVariables)
{
    // Takes the low seven project bits, 0x7F, out of 0x3FFF, which leaves the engine bits 0x3F80.
    const uint32 EngineOnly = EveryCategory & ~((1u << 7) - 1);
    SampleUntilBuilt(EngineOnly);
    // An empty list would satisfy the next check without showing anything, so there must be items
    // first.
    ASSERT_FALSE(Sampler.GetItems().IsEmpty());
    EXPECT_FALSE(Sampler.GetItems().ContainsByPredicate([](const FRZ_ConsoleStateItem& Item) { return Item.Origin == ERZ_ConsoleOrigin::Project; }));
    // The project readers are not even called; filtering their results afterwards would not be
    // enough. An empty mask, checked next, makes Sample return false.
    EXPECT_EQ(GReader.ManyReads + GReader.FlagReads, 0);
    EXPECT_FALSE(Sampler.Sample(Player, 0, false));
}

TEST_F(FTwStateSamplerTest, ANeverSetFloatComparesWithItsConstructorValue)
{
    // Bit 7 plus the category number, which selects the engine's Gameplay states. The test
    // variable has no description in this registry and is found there with Unreal as its origin.
    const uint32 EngineOther = 1u << (7 + static_cast<uint32>(ERZ_ConsoleStateCategory::Gameplay));
    SampleUntilBuilt(EngineOther);
    EXPECT_EQ(Find(TEXT("tw.Test.Sampler.Tenth")), nullptr);
    CVarTwSamplerTenth->Set(TEXT("0.25"), ECVF_SetByConsole);
    NextSecond();
    // How many other variables stand before this one is not known, so the loop samples until the
    // entry appears and gives up after 50 calls.
    for (int32 Call = 0; Call < 50 && !Find(TEXT("tw.Test.Sampler.Tenth")); ++Call) Sampler.Sample(Player, EngineOther, false);
    const FRZ_ConsoleStateEntry* Entry = Find(TEXT("tw.Test.Sampler.Tenth"));
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->DefaultValue, TEXT("0.100000001"));
    EXPECT_EQ(Entry->Value, TEXT("0.25"));
    EXPECT_EQ(Entry->Origin, ERZ_ConsoleOrigin::Unreal);
    EXPECT_EQ(Entry->Detail, TEXT("Process-wide CVar. Compared with its authored/project-config/constructor default; shared by single-process PIE worlds."));
    // The text 0.1 gives the same float as the constructor's 0.1f, so the entry goes away. The
    // value decides, neither its spelling nor the fact that it has been set from the console.
    CVarTwSamplerTenth->Set(TEXT("0.1"), ECVF_SetByConsole);
    NextSecond();
    for (int32 Call = 0; Call < 50 && Find(TEXT("tw.Test.Sampler.Tenth")); ++Call) Sampler.Sample(Player, EngineOther, false);
    EXPECT_EQ(Find(TEXT("tw.Test.Sampler.Tenth")), nullptr);
}

TEST_F(FTwStateSamplerTest, ActorCountsAreNumbersOrUnavailableWhenAnActorFails)
{
    const uint32 ProjectGameplay = 1u << static_cast<uint32>(ERZ_ConsoleStateCategory::Gameplay);
    ATwSamplerLamp* Lamps[3] = {};
    for (ATwSamplerLamp*& Lamp : Lamps) Lamp = World->SpawnActor<ATwSamplerLamp>(ATwSamplerLamp::StaticClass());
    // Lamps 0 and 2 are lit and lamp 1 is off, so the count is 2, shown as the number text 2.0.
    Lamps[0]->bLit = Lamps[2]->bLit = true;
    // A counting state waits among the engine-ordered items but keeps its command's project origin.
    SampleUntilBuilt(ProjectGameplay);
    const FRZ_ConsoleStateEntry* Count = Find(TEXT("Sampler.LitLamps"));
    ASSERT_NE(Count, nullptr);
    EXPECT_EQ(Count->Value, TEXT("2.0"));
    EXPECT_TRUE(Count->bAvailable);
    EXPECT_EQ(Count->Origin, ERZ_ConsoleOrigin::Project);

    // One failed lamp makes the whole count unavailable. A 2 taken from the remaining lamps would
    // look like a full count.
    Lamps[1]->bBroken = true;
    NextSecond();
    for (int32 Call = 0; Call < 10; ++Call) Sampler.Sample(Player, ProjectGameplay, false);
    // Looked up again, because the calls in between may have changed the entries that the old
    // pointer led into.
    Count = Find(TEXT("Sampler.LitLamps"));
    ASSERT_NE(Count, nullptr);
    EXPECT_EQ(Count->Value, TEXT("Unavailable"));
    EXPECT_EQ(Count->Detail, TEXT("Some actors could not be sampled."));
}

TEST(FTwStateMaskTest, SettingsBuildTheMaskProjectBitsFirst)
{
    FRZ_ConsoleStateCategories Project;
    FRZ_ConsoleStateCategories Engine;
    // The members are in category order, so the one true is Gameplay, the lowest engine bit.
    Engine = {true, false, false, false, false, false, false};
    EXPECT_EQ(RZ_Console::MakeStateCategoryMask(Project, Engine), 0x7Fu | (1u << 7));
    // Clears a single project bit. The checks after it show that the other project bits and the
    // engine's bits stay as they were.
    Project.DebugTools = false;
    const uint32 Mask = RZ_Console::MakeStateCategoryMask(Project, Engine);
    EXPECT_FALSE(RZ_Console::MaskSelects(Mask, ERZ_ConsoleOrigin::Project, ERZ_ConsoleStateCategory::DebugTools));
    EXPECT_TRUE(RZ_Console::MaskSelects(Mask, ERZ_ConsoleOrigin::Project, ERZ_ConsoleStateCategory::Other));
    EXPECT_TRUE(RZ_Console::MaskSelects(Mask, ERZ_ConsoleOrigin::Unreal, ERZ_ConsoleStateCategory::Gameplay));
    EXPECT_FALSE(RZ_Console::MaskSelects(Mask, ERZ_ConsoleOrigin::Unreal, ERZ_ConsoleStateCategory::Rendering));
}

TEST(FTwStateOriginTest, EngineClassesAreNotTheProjects)
{
    EXPECT_FALSE(RZ_Console::IsProjectClass(APlayerController::StaticClass()));
    EXPECT_FALSE(RZ_Console::IsProjectClass(UObject::StaticClass()));
    // Both the cheat declared in this test and the plugin's own registry class count as the
    // project's, while a null class is simply not the project's and causes no crash.
    EXPECT_TRUE(RZ_Console::IsProjectClass(UTwSamplerCheat::StaticClass()));
    EXPECT_TRUE(RZ_Console::IsProjectClass(URZ_ConsoleRegistry::StaticClass()));
    EXPECT_FALSE(RZ_Console::IsProjectClass(nullptr));
}
} // namespace

namespace
{
TAutoConsoleVariable<int32> CVarTwSamplerStored(TEXT("tw.Test.Sampler.Stored"), 1, TEXT("A variable that only stores a command's argument."));
TAutoConsoleVariable<int32> CVarTwSamplerLive(TEXT("tw.Test.Sampler.Live"), 1, TEXT("A variable whose value is the live state."));
}

// Describes two variables with a variable state: one that only stores a command's argument, one that is the live state.
class UTwSamplerStoredDefinitions : public URZ_ConsoleDefinitions
{
    DECLARE_CLASS(UTwSamplerStoredDefinitions, URZ_ConsoleDefinitions)

public:
    UTwSamplerStoredDefinitions() = default;
    void Define(URZ_ConsoleRegistry* Registry) const override
    {
        // StoredArgument is the only difference between the two descriptions, so the different
        // detail texts at the end can be put down to it alone.
        Registry->DescribeConsole(TEXT("tw.Test.Sampler.Stored"))->State(URZ_ConsoleState::CVar()->Category(ERZ_ConsoleStateCategory::Gameplay)->StoredArgument());
        Registry->DescribeConsole(TEXT("tw.Test.Sampler.Live"))->State(URZ_ConsoleState::CVar()->Category(ERZ_ConsoleStateCategory::Gameplay));
    }
};
IMPLEMENT_CLASS(UTwSamplerStoredDefinitions);

TEST_F(FTwStateSamplerTest, AStoredArgumentVariableSaysItIsNotTheLiveState)
{
    // Replaces the fixture's registry before the sampler has been used, so nothing built from the
    // cheat classes is involved. TearDown resets whichever registry is installed.
    URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom({UTwSamplerStoredDefinitions::StaticClass()}));
    ASSERT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));
    // Both variables leave their default of 1, since at the default neither would be listed.
    CVarTwSamplerStored->Set(TEXT("3"), ECVF_SetByConsole);
    CVarTwSamplerLive->Set(TEXT("3"), ECVF_SetByConsole);
    const uint32 Gameplay = static_cast<uint32>(ERZ_ConsoleStateCategory::Gameplay);
    // Selects Gameplay for the project and for the engine, so the result does not depend on which
    // of the two the variables are assigned to.
    const uint32 AnyGameplay = (1u << Gameplay) | (1u << (7 + Gameplay));
    SampleUntilBuilt(AnyGameplay);
    const FRZ_ConsoleStateEntry* Stored = Find(TEXT("tw.Test.Sampler.Stored"));
    const FRZ_ConsoleStateEntry* Live = Find(TEXT("tw.Test.Sampler.Live"));
    // The texts are copied, with a check for null, before the variables change again. The ASSERTs
    // have to wait until after that.
    const FString StoredDetail = Stored ? Stored->Detail : FString();
    const FString LiveDetail = Live ? Live->Detail : FString();
    const bool bStoredAvailable = Stored && Stored->bAvailable;
    // Console variables belong to the whole process, so they go back to 1 before the first ASSERT;
    // a failure there returns at once and would leave them at 3 for later tests.
    CVarTwSamplerStored->Set(TEXT("1"), ECVF_SetByConsole);
    CVarTwSamplerLive->Set(TEXT("1"), ECVF_SetByConsole);
    ASSERT_NE(Stored, nullptr);
    ASSERT_NE(Live, nullptr);
    EXPECT_EQ(StoredDetail, TEXT("Stored command argument; not the effective live state."));
    EXPECT_TRUE(bStoredAvailable);
    EXPECT_EQ(LiveDetail, TEXT("Process-wide CVar. Compared with its authored/project-config/constructor default; shared by single-process PIE worlds."));
}
