/*
 * Tests the life of a world from creation to garbage collection at three levels: bare worlds made
 * by hand, worlds filled from a JSON map document, and worlds owned by a running engine loop. The
 * tests on the world fixture take the steps themselves (create, load placed actors, initialize,
 * begin play, tear down, clean up, destroy), while those on the engine loop leave them to Init,
 * Tick and Exit. Weak pointers taken before a teardown show afterwards whether the objects were
 * really collected. The commandlet flag, the collection interval and the saved-data folder are
 * shared by the whole process, so the tests that change them set them again before they end.
 */
#include "Async/TaskGraphInterfaces.h"
#include "Components/BoxComponent.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/WorldSettings.h"
#include "HAL/IConsoleManager.h"
#include "Kismet/GameplayStatics.h"
#include "Logging/LogCapture.h"
#include "MapLoader.h"
#include "Misc/Paths.h"
#include "Net/NetPlayerIdentity.h"
#include "UObject/WeakObjectPtr.h"
#include "WorldTestTypes.h"

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

// A game mode that remembers what InitGame was given.
class AWorldTestGameMode : public AGameModeBase
{
    DECLARE_CLASS(AWorldTestGameMode, AGameModeBase)

public:
    FString SeenMap;
    FString SeenOptions;
    // Turns true only for newgame=true. A bare ?newgame parses to an empty value and leaves it
    // false.
    bool bSawNewGame = false;
    void InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage) override
    {
        Super::InitGame(MapName, Options, ErrorMessage);
        SeenMap = MapName;
        SeenOptions = Options;
        bSawNewGame = UGameplayStatics::HasOption(Options, TEXT("newgame")) && UGameplayStatics::ParseOption(Options, TEXT("newgame")) == TEXT("true");
    }
};
IMPLEMENT_CLASS(AWorldTestGameMode);

TEST(FWorldTypeTest, GameWorldsAreGamePieGamePreviewAndGameRpc)
{
    struct FCase
    {
        EWorldType::Type Type;
        bool bGame;
    };
    // One row for each world type this test knows, with the answer expected of IsGameWorld.
    // Nothing checks that the table is complete, so a type added to the enum needs a row by hand.
    const FCase Cases[] = {
        {EWorldType::None, false},        {EWorldType::Game, true},         {EWorldType::Editor, false},  {EWorldType::PIE, true},
        {EWorldType::EditorPreview, false}, {EWorldType::GamePreview, true}, {EWorldType::GameRPC, true}, {EWorldType::Inactive, false},
    };
    for (const FCase& Case : Cases)
    {
        UWorld* World = UWorld::CreateWorld(Case.Type, false, FName(TEXT("TypeTest")));
        ASSERT_NE(World, nullptr);
        // The type number is printed because a failure in any row reports the same source line.
        EXPECT_EQ(World->IsGameWorld(), Case.bGame) << static_cast<int>(Case.Type);
        EXPECT_EQ(World->WorldType, Case.Type);
        World->DestroyWorld(false);
    }
    CollectGarbage();
}

TEST(FWorldTypeTest, CommandletFlagIsSettable)
{
    EXPECT_FALSE(IsRunningCommandlet());
    // The flag is global to the process, so it has to be false again at the end; left on, it would
    // be seen by later tests of the same run.
    SetRunningCommandletForTesting(true);
    EXPECT_TRUE(IsRunningCommandlet());
    SetRunningCommandletForTesting(false);
    EXPECT_FALSE(IsRunningCommandlet());
}

using FWorldTest = FWorldFixture;

TEST_F(FWorldTest, NewWorldHasAPersistentLevelAndWorldSettings)
{
    // With false the world stops short of BeginPlay, which is why HasBegunPlay is expected to be
    // false below.
    MakeWorld(false);
    ASSERT_NE(World->PersistentLevel, nullptr);
    EXPECT_EQ(World->GetCurrentLevel(), World->PersistentLevel.Get());
    EXPECT_TRUE(World->PersistentLevel->IsPersistentLevel());
    EXPECT_EQ(World->PersistentLevel->GetWorld(), World);
    AWorldSettings* Settings = World->GetWorldSettings();
    ASSERT_NE(Settings, nullptr);
    EXPECT_EQ(Settings->GetFName(), FName(TEXT("WorldSettings")));
    // The settings actor takes slot 0 of the level's actor list, ahead of anything spawned later.
    EXPECT_EQ(World->PersistentLevel->Actors[0], Settings);
    EXPECT_EQ(World->GetName(), TEXT("TestMap"));
    EXPECT_EQ(World->GetNetMode(), NM_Standalone);
    EXPECT_EQ(World->GetNetDriver(), nullptr);
    EXPECT_FALSE(World->HasBegunPlay());
    // The world settings cannot be destroyed while the world lives.
    EXPECT_FALSE(Settings->Destroy());

    // Two worlds of one map live side by side (a server and a client in one process).
    UWorld* Second = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("TestMap")));
    ASSERT_NE(Second, nullptr);
    // The names are equal but the outermost objects differ, so objects of the two worlds can share
    // a name without clashing.
    EXPECT_NE(Second->GetOutermost(), World->GetOutermost());
    Second->DestroyWorld(false);
}

TEST_F(FWorldTest, TearDownAndCleanUpFlagsAndEndPlayReasons)
{
    MakeWorld(true);
    AWorldTestTickingActor* Actor = Spawn<AWorldTestTickingActor>(TEXT("Resident"));
    EXPECT_FALSE(World->bIsTearingDown);
    EXPECT_FALSE(World->bCleanedUpWorld);
    EXPECT_EQ(World->CleanupWorldTag, 0u);

    // Ends play for the actors with the reason given, but leaves the cleanup to CleanupWorld:
    // bCleanedUpWorld stays false in between.
    World->BeginTearingDown(EEndPlayReason::LevelTransition);
    EXPECT_TRUE(World->bIsTearingDown);
    EXPECT_FALSE(World->bCleanedUpWorld);
    EXPECT_EQ(Actor->LastEndPlayReason, EEndPlayReason::LevelTransition);
    // The component leaves play together with the actor that owns it.
    EXPECT_FALSE(Actor->Part->HasBegunPlay());

    World->CleanupWorld();
    EXPECT_TRUE(World->bCleanedUpWorld);
    EXPECT_NE(World->CleanupWorldTag, 0u);
    // CleanupWorld ends play itself when no teardown came before it, so the count of 1 shows that
    // it does not end play a second time here.
    EXPECT_EQ(Actor->EndPlayCount, 1);

    // Weak pointers do not keep their targets alive, so they can outlast the collection and tell
    // what it took.
    TWeakObjectPtr<AActor> WeakActor(Actor);
    TWeakObjectPtr<UWorld> WeakWorld(World);
    World->DestroyWorld(false);
    // The fixture must not be left holding a pointer to a world that the next line collects.
    World = nullptr;
    CollectGarbage();
    EXPECT_FALSE(WeakActor.IsValid());
    EXPECT_FALSE(WeakWorld.IsValid());
}

TEST_F(FWorldTest, CleanupWithoutTearDownEndsPlayAsQuit)
{
    MakeWorld(true);
    AWorldTestActor* Actor = Spawn<AWorldTestActor>(TEXT("Leaver"));
    // Without an earlier BeginTearingDown no caller has named a reason, so CleanupWorld does the
    // teardown itself and the actors see Quit.
    World->CleanupWorld(true);
    EXPECT_TRUE(World->bIsTearingDown);
    EXPECT_EQ(Actor->LastEndPlayReason, EEndPlayReason::Quit);
}

TEST_F(FWorldTest, UrlOptions)
{
    // Splits into the map path, three options and, after the #, the portal.
    const FURL Url(TEXT("/Game/Maps/Arena?newgame=true?Listen?Name=Gnome#Gate"));
    EXPECT_TRUE(Url.Valid());
    EXPECT_EQ(Url.Map, TEXT("/Game/Maps/Arena"));
    EXPECT_TRUE(Url.HasOption(TEXT("NewGame")));
    EXPECT_TRUE(Url.HasOption(TEXT("listen")));
    // Names are compared whole and without regard to case: "new" does not match newgame, while
    // "NewGame" does.
    EXPECT_FALSE(Url.HasOption(TEXT("new")));
    // The name may be given with or without its equals sign; either way the text after the sign
    // comes back. The second argument is returned when the option is missing.
    EXPECT_STREQ(Url.GetOption(TEXT("newgame="), TEXT("none")), "true");
    EXPECT_STREQ(Url.GetOption(TEXT("Name"), TEXT("none")), "Gnome");
    EXPECT_STREQ(Url.GetOption(TEXT("Missing"), TEXT("none")), "none");
    EXPECT_EQ(Url.Portal, TEXT("Gate"));
    // The options keep their order and spelling, and the portal is not among them.
    EXPECT_EQ(Url.OptionsToString(), TEXT("?newgame=true?Listen?Name=Gnome"));
    EXPECT_TRUE(Url.IsLocalInternal());

    const FURL Remote(TEXT("127.0.0.1:7788/Arena?Name=B"));
    EXPECT_EQ(Remote.Host, TEXT("127.0.0.1"));
    EXPECT_EQ(Remote.Port, 7788);
    EXPECT_EQ(Remote.Map, TEXT("Arena"));
    // A port that is not a number makes the whole address invalid instead of falling back to a
    // default port.
    EXPECT_FALSE(FURL(TEXT("host:notaport/Arena")).Valid());

    FURL Edited(TEXT("Arena?a=1"));
    // A=2 replaces a=1, as option names ignore case, and b is added and taken out again. One
    // option is left, in the spelling of the last add.
    Edited.AddOption(TEXT("A=2"));
    Edited.AddOption(TEXT("b"));
    Edited.RemoveOption(TEXT("b"));
    EXPECT_EQ(Edited.ToString(), TEXT("Arena?A=2"));

    struct FCase
    {
        const TCHAR* Options;
        const TCHAR* Key;
        bool bHas;
        const TCHAR* Value;
    };
    const FCase Cases[] = {
        {TEXT("?newgame=true?listen"), TEXT("newgame"), true, TEXT("true")},
        {TEXT("?newgame=true?listen"), TEXT("LISTEN"), true, TEXT("")},
        {TEXT("newgame=true"), TEXT("newgame"), true, TEXT("true")},
        {TEXT("?newgamer=1"), TEXT("newgame"), false, TEXT("")},
        {TEXT(""), TEXT("newgame"), false, TEXT("")},
        {TEXT("?" "?=?x=="), TEXT("x"), true, TEXT("=")},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(UGameplayStatics::HasOption(Case.Options, Case.Key), Case.bHas) << Case.Options << " " << Case.Key;
        EXPECT_EQ(UGameplayStatics::ParseOption(Case.Options, Case.Key), FString(Case.Value)) << Case.Options << " " << Case.Key;
    }
    EXPECT_EQ(UGameplayStatics::GetIntOption(TEXT("?Players=4"), TEXT("players"), 1), 4);
    // Text that is not a number gives the caller's default of 1, not 0.
    EXPECT_EQ(UGameplayStatics::GetIntOption(TEXT("?Players=four"), TEXT("players"), 1), 1);
}

TEST_F(FWorldTest, PlacedActorsComeFromTheMapDocument)
{
    World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("Placed")));
    // Five actors are listed and two survive. Ghost has an unknown class, the second Crate_1
    // repeats a name and Bent has a word among its coordinates; each of these is logged and
    // skipped without failing the map. Crate_2 stays although its property is unknown, and it
    // shows that a class can be named without its script path.
    const FString Map = TEXT(R"({
        "WorldSettings": { "Properties": { "KillZ": -500 } },
        "Actors": [
            { "Class": "/Script/EngineTests.WorldTestActor", "Name": "Crate_1", "Location": [10, 20, 30], "Rotation": [0, 90, 0],
              "Properties": { "Score": 5, "Tags": ["Loot"] } },
            { "Class": "/Script/EngineTests.NoSuchClass", "Name": "Ghost" },
            { "Class": "/Script/EngineTests.WorldTestActor", "Name": "Crate_1" },
            { "Class": "/Script/EngineTests.WorldTestActor", "Name": "Bent", "Location": [1, "two", 3] },
            { "Class": "WorldTestDerivedActor", "Name": "Crate_2", "Properties": { "NoSuchProperty": 1 } }
        ]
    })");
    FString Error;
    // Has to exist before the load, since the load writes the messages looked for below.
    FLogCapture Capture;
    // The placed actors go in before InitWorld and InitializeActorsForPlay, so that they are
    // initialized and begin play with the world.
    ASSERT_TRUE(FMapLoader::LoadPlacedActorsFromText(World, Map, TEXT("Placed.json"), Error)) << *Error;
    World->InitWorld();
    World->InitializeActorsForPlay(FURL(TEXT("Placed")));
    World->BeginPlay();

    EXPECT_FLOAT_EQ(World->GetWorldSettings()->KillZ, -500.0f);
    TArray<AActor*> Found;
    UGameplayStatics::GetAllActorsOfClass(World, AWorldTestActor::StaticClass(), Found);
    // The search includes subclasses, so the derived Crate_2 is found along with Crate_1. The
    // checks below count on the order of the document.
    ASSERT_EQ(Found.Num(), 2);
    AWorldTestActor* Crate = Cast<AWorldTestActor>(Found[0]);
    EXPECT_EQ(Crate->GetFName(), FName(TEXT("Crate_1")));
    EXPECT_EQ(Crate->Score, 5);
    EXPECT_TRUE(Crate->ActorHasTag(FName(TEXT("Loot"))));
    EXPECT_TRUE(Crate->GetActorLocation().Equals(FVector(10, 20, 30)));
    // The yaw is the middle number of the Rotation list.
    EXPECT_NEAR(Crate->GetActorRotation().Yaw, 90.0, 1e-6);
    // An actor placed by the map counts as a startup actor, and its name from the document is
    // stable for networking.
    EXPECT_TRUE(Crate->IsNetStartupActor());
    EXPECT_TRUE(Crate->IsNameStableForNetworking());
    EXPECT_TRUE(Crate->HasActorBegunPlay());
    EXPECT_EQ(Found[1]->GetFName(), FName(TEXT("Crate_2")));
    EXPECT_TRUE(Capture.Contains(TEXT("NoSuchClass")));
    EXPECT_TRUE(Capture.Contains(TEXT("already exists")));
    EXPECT_TRUE(Capture.Contains(TEXT("malformed transform")));
    EXPECT_TRUE(Capture.Contains(TEXT("NoSuchProperty")));

    // Documents that are not maps are refused without touching the world.
    for (const TCHAR* Bad : {TEXT("not json"), TEXT("[1, 2]"), TEXT("{\"Actors\": 3}")})
    {
        EXPECT_FALSE(FMapLoader::LoadPlacedActorsFromText(World, Bad, TEXT("Bad.json"), Error)) << Bad;
        // The caller learns why a document was refused from this text, so a refusal without one
        // would also be a failure.
        EXPECT_FALSE(Error.IsEmpty());
    }
    // No file: an empty map.
    EXPECT_TRUE(FMapLoader::LoadPlacedActors(World, TEXT("NoSuchMapAnywhere"), Error));
}

TEST_F(FWorldTest, PlacedActorsCarryTheComponentsTheirDocumentLists)
{
    World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("PlacedParts")));
    // Six components are listed and two are kept, Base and the first Seat. Ghost has an unknown
    // class, NotAComponent names an actor class, the second Seat repeats a name and Bent gives two
    // coordinates in place of three. A bad component is dropped alone; its actor stays.
    const FString Map = TEXT(R"({
        "Actors": [
            { "Class": "/Script/EngineTests.WorldTestActor", "Name": "Camp", "Location": [100, 0, 0], "Rotation": [0, 90, 0],
              "Components": [
                { "Class": "/Script/Engine.SceneComponent", "Name": "Base", "Location": [0, 0, 1] },
                { "Class": "/Script/Engine.BoxComponent", "Name": "Seat", "Location": [10, 0, 5], "Properties": { "BoxExtent": { "X": 1, "Y": 2, "Z": 3 } } },
                { "Class": "/Script/Engine.NoSuchComponent", "Name": "Ghost" },
                { "Class": "/Script/EngineTests.WorldTestActor", "Name": "NotAComponent" },
                { "Class": "/Script/Engine.SceneComponent", "Name": "Seat" },
                { "Class": "/Script/Engine.SceneComponent", "Name": "Bent", "Location": [1, 2] }
              ] }
        ]
    })");
    FString Error;
    FLogCapture Capture;
    ASSERT_TRUE(FMapLoader::LoadPlacedActorsFromText(World, Map, TEXT("PlacedParts.json"), Error)) << *Error;
    World->InitWorld();
    World->InitializeActorsForPlay(FURL(TEXT("PlacedParts")));
    World->BeginPlay();

    TArray<AActor*> Found;
    UGameplayStatics::GetAllActorsOfClass(World, AWorldTestActor::StaticClass(), Found);
    ASSERT_EQ(Found.Num(), 1);
    AActor* Camp = Found[0];
    USceneComponent* Root = Camp->GetRootComponent();
    // The document marks no component as the root. The actor has one of its own, and the listed
    // components are attached to it.
    ASSERT_NE(Root, nullptr);
    USceneComponent* Base = FindObject<USceneComponent>(Camp, TEXT("Base"));
    ASSERT_NE(Base, nullptr);
    EXPECT_EQ(Base->GetAttachParent(), Root);
    // The offset (0, 0, 1) lies on the axis of the yaw, so the turn leaves it alone and it just
    // adds to (100, 0, 0).
    EXPECT_TRUE(Base->GetComponentLocation().Equals(FVector(100, 0, 1), 1e-6));
    UBoxComponent* Seat = Camp->FindComponentByClass<UBoxComponent>();
    ASSERT_NE(Seat, nullptr);
    EXPECT_TRUE(Seat->IsRegistered());
    EXPECT_EQ(Seat->GetAttachParent(), Root);
    // The offset (10, 0, 5) turned by a yaw of 90 becomes (0, 10, 5); added to the actor's (100,
    // 0, 0) that gives (100, 10, 5).
    EXPECT_TRUE(Seat->GetComponentLocation().Equals(FVector(100, 10, 5), 1e-6)) << "placed relative to the turned actor";
    EXPECT_EQ(Seat->GetUnscaledBoxExtent(), FVector(1, 2, 3));
    EXPECT_EQ(Camp->GetComponents().Num(), 3) << "its root, the base and the seat";
    EXPECT_TRUE(Capture.Contains(TEXT("NoSuchComponent")));
    // Components are counted from 0, so number 3 is NotAComponent, the fourth in the list.
    EXPECT_TRUE(Capture.Contains(TEXT("component 3 of Camp has no component class")));
    EXPECT_TRUE(Capture.Contains(TEXT("the name Seat is taken")));
    EXPECT_TRUE(Capture.Contains(TEXT("malformed transform")));
}

// Gives each test an engine loop of its own and shuts it down afterwards, also when an assertion
// ended the test early. Each test calls Loop.Init itself, and the check on GEngine makes sure no
// engine is left over for the next one.
class FEngineLoopTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // ExitLeavesNoActorOfTheWorldAlive has already left the loop by the time this runs, so
        // Exit has to accept a second call.
        Loop.Exit();
        EXPECT_EQ(GEngine, nullptr);
    }
    FEngineLoop Loop;
};

TEST_F(FEngineLoopTest, TravelWithNewGameOptionReachesTheGameModeAndTearsTheOldWorldDown)
{
    FEngineLoop::FInitParams Params;
    Params.Map = TEXT("First");
    Params.GameModeClass = AWorldTestGameMode::StaticClass();
    ASSERT_TRUE(Loop.Init(Params));
    UWorld* First = Loop.GetWorld();
    ASSERT_NE(First, nullptr);
    EXPECT_TRUE(First->HasBegunPlay());
    EXPECT_EQ(First->GetGameInstance(), Loop.GetGameInstance());
    EXPECT_EQ(GEngine->GetWorldContextFromWorld(First)->OwningGameInstance, Loop.GetGameInstance());
    AWorldTestGameMode* FirstMode = First->GetAuthGameMode<AWorldTestGameMode>();
    ASSERT_NE(FirstMode, nullptr);
    // The first map was opened without options, which makes the true value after the travel
    // meaningful.
    EXPECT_FALSE(FirstMode->bSawNewGame);
    EXPECT_EQ(UGameplayStatics::GetGameMode(First), FirstMode);
    EXPECT_EQ(UGameplayStatics::GetGameInstance(FirstMode), Loop.GetGameInstance());

    FActorSpawnParameters SpawnParams;
    SpawnParams.Name = FName(TEXT("Resident"));
    AWorldTestActor* Resident = First->SpawnActor<AWorldTestActor>(AWorldTestActor::StaticClass(), SpawnParams);
    // Taken while both objects are alive, to be asked again after the forced collection at the
    // end.
    TWeakObjectPtr<AActor> WeakResident(Resident);
    TWeakObjectPtr<UWorld> WeakFirst(First);

    Loop.Tick(1.0f / 30.0f);
    // The string has the form of a URL without a host: the map name, then its options.
    ASSERT_TRUE(First->ServerTravel(TEXT("Second?newgame=true")));
    EXPECT_EQ(Loop.GetWorld(), First) << "travel waits for the next engine tick";
    Loop.Tick(1.0f / 30.0f);

    UWorld* Second = Loop.GetWorld();
    ASSERT_NE(Second, nullptr);
    EXPECT_NE(Second, First);
    EXPECT_EQ(Second->GetName(), TEXT("Second"));
    EXPECT_TRUE(Second->HasBegunPlay());
    // First and Resident are read through raw pointers here. That holds only as long as no
    // collection has run since the travel, so these checks must stay above the forced one.
    EXPECT_TRUE(First->bIsTearingDown);
    EXPECT_TRUE(First->bCleanedUpWorld);
    EXPECT_EQ(Resident->LastEndPlayReason, EEndPlayReason::LevelTransition);
    // The class given to Init serves the second world too, but as a new object, so its fields show
    // what this travel passed on.
    AWorldTestGameMode* SecondMode = Second->GetAuthGameMode<AWorldTestGameMode>();
    ASSERT_NE(SecondMode, nullptr);
    EXPECT_TRUE(SecondMode->bSawNewGame);
    EXPECT_EQ(SecondMode->SeenMap, TEXT("Second"));
    EXPECT_TRUE(Second->URL.HasOption(TEXT("newgame")));
    // The travel put the new world in the place of the old one and did not leave a second context
    // behind.
    EXPECT_EQ(GEngine->GetWorldContexts().Num(), 1);

    // The old world and its actors are gone at the next collection.
    GEngine->ForceGarbageCollection();
    // The call above only asks for a collection; it is carried out during a tick.
    Loop.Tick(1.0f / 30.0f);
    EXPECT_FALSE(WeakResident.IsValid());
    EXPECT_FALSE(WeakFirst.IsValid());
}

TEST_F(FEngineLoopTest, RunsQueuedGameThreadTasksAndCollectsAtTheInterval)
{
    ASSERT_TRUE(Loop.Init({}));
    int32 Ran = 0;
    // The task holds a reference to the local Ran, so it has to run before this test returns; the
    // next Tick sees to that.
    FTaskGraphInterface::Get().QueueTask(ENamedThreads::GameThread, [&Ran] { ++Ran; });
    // Queueing does not run the task on the spot, even though the test itself is on the game
    // thread.
    EXPECT_EQ(Ran, 0);
    Loop.Tick(0.1f);
    EXPECT_EQ(Ran, 1);

    IConsoleVariable* Interval = IConsoleManager::Get().FindConsoleVariable(TEXT("gc.TimeBetweenPurgingPendingKillObjects"));
    ASSERT_NE(Interval, nullptr);
    EXPECT_FLOAT_EQ(Interval->GetFloat(), 61.1f);
    // Cut to one second so that a few short frames are enough to reach it.
    Interval->Set(TEXT("1"));
    UWorld* World = Loop.GetWorld();
    AActor* Doomed = World->SpawnActor(AWorldTestActor::StaticClass());
    TWeakObjectPtr<AActor> Weak(Doomed);
    Doomed->Destroy();
    const int32 Before = GetNumGarbageCollections();
    // Together with the tick above, these five frames make at most 0.6 seconds, short of the
    // interval. The six that follow bring the sum to at least 1.1 seconds, which passes it once,
    // so exactly one collection is expected.
    for (int32 Frame = 0; Frame < 5; ++Frame) Loop.Tick(0.1f);
    EXPECT_EQ(GetNumGarbageCollections(), Before);
    for (int32 Frame = 0; Frame < 6; ++Frame) Loop.Tick(0.1f);
    EXPECT_EQ(GetNumGarbageCollections(), Before + 1);
    EXPECT_FALSE(Weak.IsValid());
    // The variable outlives this engine, and the default checked above would fail in a later run
    // of this test if it were not put back.
    Interval->Set(TEXT("61.1"));

    // Only one engine per process.
    FEngineLoop Other;
    EXPECT_FALSE(Other.Init({}));
}

TEST_F(FEngineLoopTest, ExitLeavesNoActorOfTheWorldAlive)
{
    ASSERT_TRUE(Loop.Init({}));
    UWorld* World = Loop.GetWorld();
    // Weak, so that the list itself keeps nothing alive, and of the base type, so that it can hold
    // the world, actors, components and game instance together.
    TArray<TWeakObjectPtr<UObject>> Watched;
    Watched.Add(World);
    for (int32 Index = 0; Index < 5; ++Index)
    {
        AWorldTestTickingActor* Actor = World->SpawnActor<AWorldTestTickingActor>(AWorldTestTickingActor::StaticClass());
        Watched.Add(Actor);
        // Watched apart from its actor, so that a component kept alive by something else would
        // show up.
        Watched.Add(Actor->Part.Get());
    }
    Watched.Add(Loop.GetGameInstance());
    Loop.Tick(0.1f);
    // No collection is asked for here: Exit has to free the objects on its own.
    Loop.Exit();
    for (const TWeakObjectPtr<UObject>& Object : Watched) EXPECT_FALSE(Object.IsValid());
}

TEST_F(FEngineLoopTest, WorldFromContextObjectAndWorldContexts)
{
    ASSERT_TRUE(Loop.Init({}));
    UWorld* World = Loop.GetWorld();
    AActor* Actor = World->SpawnActor(AWorldTestActor::StaticClass());
    EXPECT_EQ(GEngine->GetWorldFromContextObject(Actor, EGetWorldErrorMode::ReturnNull), World);
    EXPECT_EQ(GEngine->GetWorldFromContextObject(Loop.GetGameInstance(), EGetWorldErrorMode::ReturnNull), World);
    EXPECT_EQ(GEngine->GetCurrentPlayWorld(), World);
    FWorldContext* Context = GEngine->GetWorldContextFromWorld(World);
    ASSERT_NE(Context, nullptr);
    // The same context must be reached by each route: from the world, from the game instance and
    // from its handle.
    EXPECT_EQ(Context, Loop.GetGameInstance()->GetWorldContext());
    EXPECT_EQ(GEngine->GetWorldContextFromGameInstance(Loop.GetGameInstance()), Context);
    EXPECT_EQ(GEngine->GetWorldContextFromHandle(Context->ContextHandle), Context);

    FLogCapture Capture;
    EXPECT_EQ(GEngine->GetWorldFromContextObject(nullptr, EGetWorldErrorMode::ReturnNull), nullptr);
    // ReturnNull has to be silent. This is checked before the next lookup, which logs on purpose.
    EXPECT_EQ(Capture.Num(), 0);
    // Created without an outer, so it belongs to no world that could be found.
    UObject* Outside = NewObject<UWorldTestOtherComponent>();
    EXPECT_EQ(GEngine->GetWorldFromContextObject(Outside, EGetWorldErrorMode::LogAndReturnNull), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("No world was found for object"), ELogVerbosity::Warning));

    // A travel to a map name that is empty is refused and leaves the world as it is.
    EXPECT_FALSE(World->ServerTravel(TEXT("?newgame=true")));
    FString Error;
    // A remote address starts joining that server; the world stays until the server names its map.
    // The player proves this installation's identity, made on first use in the saved-data folder
    // (a scratch one here).
    const std::filesystem::path Saved = std::filesystem::temp_directory_path() / ("tw_world_browse_" + std::to_string(::getpid()));
    // Has to be set before Browse, which creates the identity file. The process id in the folder
    // name keeps test runs at the same time apart.
    FPaths::SetProjectSavedDir(FString(Saved.string().c_str()) + TEXT("/"));
    EXPECT_TRUE(GEngine->Browse(*Context, FURL(TEXT("127.0.0.1:7777/Arena")), Error));
    EXPECT_TRUE(Error.IsEmpty());
    EXPECT_NE(Context->PendingNetDriver, nullptr);
    EXPECT_TRUE(std::filesystem::exists(Saved / FNetPlayerIdentity::FileName));
    EXPECT_EQ(Loop.GetWorld(), World);
    // Port 0 cannot be joined, so this one is refused at once and the reason is put into Error.
    EXPECT_FALSE(GEngine->Browse(*Context, FURL(TEXT("127.0.0.1:0/Arena")), Error));
    EXPECT_FALSE(Error.IsEmpty());
    // The path is reset before the folder is removed, so that nothing writes there afterwards.
    FPaths::SetProjectSavedDir(FString());
    // With an error code remove_all reports a failure instead of throwing, so a folder that cannot
    // be deleted does not fail the test.
    std::error_code Ignored;
    std::filesystem::remove_all(Saved, Ignored);
}
