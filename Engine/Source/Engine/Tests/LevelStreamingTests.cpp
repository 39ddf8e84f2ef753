/*
 * Runs streaming level instances through their whole life: requested, loaded, shown, hidden,
 * unloaded and removed. The fixture writes small level documents into a temporary project, and its
 * load helper asks for an instance and binds a listener that counts the instance's events. A
 * request only records what is wanted; the world's ticks carry it out, so the tests alternate
 * between changing a request, ticking some frames and checking state, events and actors. Refused
 * names, broken documents, garbage collection and world teardown are covered too, as is the
 * mapping from level names to files.
 */
#include "Engine/LevelStreamingDynamic.h"
#include "HAL/FileManager.h"
#include "Kismet/GameplayStatics.h"
#include "Logging/LogCapture.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "UObject/ReflectionBuilder.h"
#include "WorldTestTypes.h"

#include <algorithm>
#include <filesystem>

// Counts the events of the streaming levels it is bound to.
class ULevelStreamingTestListener : public UObject
{
    DECLARE_CLASS(ULevelStreamingTestListener, UObject)

public:
    // The counts add up over all the streaming levels watched in a test and are not reset, so a
    // second load of one instance makes Loaded 2.
    int32 Loaded = 0;
    int32 Shown = 0;
    int32 Hidden = 0;
    int32 Unloaded = 0;
    void HandleLoaded() { ++Loaded; }
    void HandleShown() { ++Shown; }
    void HandleHidden() { ++Hidden; }
    void HandleUnloaded() { ++Unloaded; }

    // Binding after the request has been made misses nothing, because loading starts with the next
    // world tick.
    void Watch(ULevelStreaming* Streaming)
    {
        Streaming->OnLevelLoaded.AddDynamic(this, &ThisClass::HandleLoaded);
        Streaming->OnLevelShown.AddDynamic(this, &ThisClass::HandleShown);
        Streaming->OnLevelHidden.AddDynamic(this, &ThisClass::HandleHidden);
        Streaming->OnLevelUnloaded.AddDynamic(this, &ThisClass::HandleUnloaded);
    }
};
// The handlers are registered by name because dynamic delegates find their target function through
// reflection.
IMPLEMENT_CLASS(ULevelStreamingTestListener)
    .Function("HandleLoaded", &ThisClass::HandleLoaded, FUNC_None)
    .Function("HandleShown", &ThisClass::HandleShown, FUNC_None)
    .Function("HandleHidden", &ThisClass::HandleHidden, FUNC_None)
    .Function("HandleUnloaded", &ThisClass::HandleUnloaded, FUNC_None);

namespace
{
// A camp of two actors: one at the level's origin offset along X, one that ticks.
const TCHAR* CampLevel = TEXT(R"({
    "Actors": [
        { "Class": "/Script/EngineTests.WorldTestActor", "Name": "Tent", "Location": [10, 0, 0], "Properties": { "Score": 7 } },
        { "Class": "/Script/EngineTests.WorldTestTickingActor", "Name": "Fire" }
    ]
})");
}

// Gives a test a project directory of its own, a world in play and a rooted listener. The level
// files have to exist before a load is requested, since a level without a document is refused at
// once.
class FLevelStreamingTest : public FWorldFixture
{
protected:
    void SetUp() override
    {
        FWorldFixture::SetUp();
        PreviousProjectDir = FPaths::ProjectDir();
        // The process id keeps test processes that run at the same time out of each other's files.
        ProjectDir = (std::filesystem::temp_directory_path() / ("tw_levelstreaming_" + std::to_string(::getpid()))).string().c_str();
        // This has to come before the writes below: WriteLevel takes its target from the current
        // project directory.
        FPaths::SetProjectDir(ProjectDir + TEXT("/"));
        WriteLevel(TEXT("Maps/Camp"), CampLevel);
        WriteLevel(TEXT("Maps/Broken"), TEXT("this is not a level"));
        // The class is given by its short name here, unlike the full script paths in the camp, so
        // both spellings get loaded.
        WriteLevel(TEXT("Locations/Deep/Ruin"), TEXT(R"({ "Actors": [ { "Class": "WorldTestActor", "Name": "Pillar" } ] })"));
        MakeWorld(true);
        Listener = NewObject<ULevelStreamingTestListener>();
        // Rooted because several tests collect garbage, and this fixture's plain pointer would not
        // keep the listener alive.
        Listener->AddToRoot();
    }
    // The world goes down while the project directory is still the temporary one; only then is the
    // old path restored and the directory deleted. The error code overload keeps a failed deletion
    // from throwing out of the teardown.
    void TearDown() override
    {
        Listener->RemoveFromRoot();
        FWorldFixture::TearDown();
        FPaths::SetProjectDir(PreviousProjectDir);
        std::error_code Ignored;
        std::filesystem::remove_all(std::filesystem::path(*ProjectDir), Ignored);
    }
    // RelativeName is a path below the content directory without its extension: "Maps/Camp"
    // becomes Maps/Camp.json there.
    void WriteLevel(const FString& RelativeName, const FString& Text)
    {
        ASSERT_TRUE(FFileHelper::SaveStringToFile(Text, *FPaths::Combine(FPaths::ProjectContentDir(), RelativeName + TEXT(".json"))));
    }
    // Requests an instance and returns it, or null when the request is refused, so tests of
    // refusals can use it as well. An accepted instance is not loaded yet on return; that takes
    // ticks.
    ULevelStreamingDynamic* Load(const FString& Level, const FString& Name, bool bVisible = true,
                                 const FTransform& Transform = FTransform::Identity)
    {
        FLoadLevelInstanceParams Params(World, Level, Transform);
        // An empty name means no override, which leaves the choice of a unique name to the loader.
        // The pointer refers to the caller's string, so Params must not outlive this call.
        Params.OptionalLevelNameOverride = Name.IsEmpty() ? nullptr : &Name;
        Params.bInitiallyVisible = bVisible;
        bool bSuccess = false;
        ULevelStreamingDynamic* Streaming = ULevelStreamingDynamic::LoadLevelInstance(Params, bSuccess);
        // The success flag and the returned pointer have to agree, whichever way the request goes.
        EXPECT_EQ(bSuccess, Streaming != nullptr);
        if (Streaming) Listener->Watch(Streaming);
        return Streaming;
    }
    // Looks in one instance's level only, because two instances of a level hold actors of the same
    // names. Gives null when the level is not loaded, no actor has the name, or the actor is not
    // an AWorldTestActor.
    AWorldTestActor* FindIn(ULevelStreaming* Streaming, const TCHAR* Name) const
    {
        ULevel* Level = Streaming->GetLoadedLevel();
        if (!Level) return nullptr;
        for (AActor* Actor : Level->Actors)
        {
            // A level's list can hold null places where actors were destroyed, hence the check
            // before the name is read.
            if (Actor && Actor->GetName() == Name) return Cast<AWorldTestActor>(Actor);
        }
        return nullptr;
    }
    // Counts exact matches in the event log that the world test actors share, whichever level they
    // belong to.
    int32 CountEvents(const std::string& Event) const
    {
        return static_cast<int32>(std::count(WorldTestEvents().begin(), WorldTestEvents().end(), Event));
    }

    FString PreviousProjectDir;
    FString ProjectDir;
    ULevelStreamingTestListener* Listener = nullptr;
};

TEST_F(FLevelStreamingTest, InstanceLoadsThenShowsOverFramesAtItsTransform)
{
    // A yaw of 90 degrees turns the tent's local (10, 0, 0) into (0, 10, 0); adding the
    // translation gives the (1000, 10, 0) expected below.
    const FTransform Placement(FRotator(0, 90, 0), FVector(1000, 0, 0));
    ULevelStreamingDynamic* Camp = Load(TEXT("/Game/Maps/Camp"), TEXT("Camp_A"), true, Placement);
    ASSERT_NE(Camp, nullptr);
    EXPECT_EQ(Camp->GetWorldAssetPackageName(), FString(TEXT("/Game/Maps/Camp_A")));
    EXPECT_TRUE(World->GetStreamingLevels().Contains(Camp));
    EXPECT_TRUE(Camp->ShouldBeLoaded());
    EXPECT_TRUE(Camp->ShouldBeVisible());
    // Both wishes are already set, yet the state stays Unloaded until the world ticks. The next
    // three frames lead to Loading, LoadedNotVisible and LoadedVisible, one step each.
    EXPECT_EQ(Camp->GetLevelStreamingState(), ELevelStreamingState::Unloaded);

    TickFrames(1);
    EXPECT_EQ(Camp->GetLevelStreamingState(), ELevelStreamingState::Loading);
    EXPECT_EQ(Camp->GetLoadedLevel(), nullptr);

    TickFrames(1);
    ASSERT_EQ(Camp->GetLevelStreamingState(), ELevelStreamingState::LoadedNotVisible);
    EXPECT_EQ(Listener->Loaded, 1);
    EXPECT_EQ(Listener->Shown, 0);
    AWorldTestActor* Tent = FindIn(Camp, TEXT("Tent"));
    ASSERT_NE(Tent, nullptr);
    EXPECT_EQ(Tent->Score, 7);
    // The actors exist with their properties set one frame before play begins; it begins when the
    // level is shown.
    EXPECT_FALSE(Tent->HasActorBegunPlay());
    // A loaded level that is not shown stays out of the world's level list.
    EXPECT_FALSE(World->GetLevels().Contains(Camp->GetLoadedLevel()));
    EXPECT_EQ(Camp->GetLoadedLevel()->GetName(), FString(TEXT("Camp_A")));
    // The level's actors are placed relative to the instance transform.
    EXPECT_TRUE(Tent->GetActorLocation().Equals(FVector(1000, 10, 0), 1e-3)) << *Tent->GetActorLocation().ToString();
    EXPECT_NEAR(Tent->GetActorRotation().Yaw, 90.0, 1e-3);

    TickFrames(1);
    EXPECT_EQ(Camp->GetLevelStreamingState(), ELevelStreamingState::LoadedVisible);
    EXPECT_TRUE(Camp->IsLevelVisible());
    EXPECT_EQ(Listener->Shown, 1);
    EXPECT_TRUE(Tent->HasActorBegunPlay());
    EXPECT_TRUE(World->GetLevels().Contains(Camp->GetLoadedLevel()));
    TArray<AActor*> Found;
    UGameplayStatics::GetAllActorsOfClass(World, AWorldTestActor::StaticClass(), Found);
    // Tent and Fire are both found, since the search takes in subclasses of the given class.
    EXPECT_EQ(Found.Num(), 2);

    // Shown actors tick with the world.
    AWorldTestActor* Fire = FindIn(Camp, TEXT("Fire"));
    ASSERT_NE(Fire, nullptr);
    TickFrames(2);
    // Two ticks for the two frames just run: the frame that showed the level did not tick the
    // actor.
    EXPECT_EQ(Fire->TickDeltas.Num(), 2);
    EXPECT_EQ(Listener->Loaded, 1);
    EXPECT_EQ(Listener->Shown, 1);
}

TEST_F(FLevelStreamingTest, HiddenInstanceShowsHidesAndUnloadsOnRequest)
{
    ULevelStreamingDynamic* Camp = Load(TEXT("Camp"), TEXT("Camp_Hidden"), false);
    ASSERT_NE(Camp, nullptr);
    EXPECT_TRUE(Camp->ShouldBeLoaded());
    EXPECT_FALSE(Camp->ShouldBeVisible());
    // Five frames are more than the three a visible instance needs, so it is the visibility
    // request that holds this one back, not time.
    TickFrames(5);
    ASSERT_EQ(Camp->GetLevelStreamingState(), ELevelStreamingState::LoadedNotVisible);
    AWorldTestActor* Fire = FindIn(Camp, TEXT("Fire"));
    ASSERT_NE(Fire, nullptr);
    EXPECT_FALSE(Fire->HasActorBegunPlay());
    EXPECT_TRUE(Fire->TickDeltas.IsEmpty());
    EXPECT_EQ(Listener->Shown, 0);

    Camp->SetShouldBeVisible(true);
    // One frame is enough here, as the level is already loaded.
    TickFrames(1);
    EXPECT_EQ(Listener->Shown, 1);
    EXPECT_TRUE(Fire->HasActorBegunPlay());

    // Hidden: still loaded and playing, but out of the world's levels and not ticking.
    Camp->SetShouldBeVisible(false);
    TickFrames(1);
    EXPECT_EQ(Camp->GetLevelStreamingState(), ELevelStreamingState::LoadedNotVisible);
    EXPECT_EQ(Listener->Hidden, 1);
    // Taken after the frame that hid the level, so that only ticks while hidden could change the
    // number.
    const int32 Ticks = Fire->TickDeltas.Num();
    TickFrames(3);
    EXPECT_EQ(Fire->TickDeltas.Num(), Ticks);
    // Hiding is not the end of play: the count stays at zero until the level is unloaded.
    EXPECT_EQ(Fire->EndPlayCount, 0);
    EXPECT_FALSE(World->GetLevels().Contains(Camp->GetLoadedLevel()));

    // Unloaded: the actors end play as removed from the world and are gone.
    TWeakObjectPtr<AWorldTestActor> WeakFire(Fire);
    Camp->SetShouldBeLoaded(false);
    TickFrames(1);
    EXPECT_EQ(Camp->GetLevelStreamingState(), ELevelStreamingState::Unloaded);
    EXPECT_EQ(Listener->Unloaded, 1);
    EXPECT_EQ(Camp->GetLoadedLevel(), nullptr);
    // Unloading does not free the actor's memory, so Fire can still be read here. After the
    // collection below only the weak pointer may be asked.
    EXPECT_EQ(Fire->EndPlayCount, 1);
    EXPECT_EQ(Fire->LastEndPlayReason, EEndPlayReason::RemovedFromWorld);
    CollectGarbage();
    EXPECT_FALSE(WeakFire.IsValid());

    // The same instance loads again with fresh actors of the same names.
    Camp->SetShouldBeLoaded(true);
    Camp->SetShouldBeVisible(true);
    // Loading starts over from the document, so it takes the full three frames again, and the
    // listener's totals rise to 2.
    TickFrames(3);
    EXPECT_EQ(Camp->GetLevelStreamingState(), ELevelStreamingState::LoadedVisible);
    EXPECT_EQ(Listener->Loaded, 2);
    EXPECT_EQ(Listener->Shown, 2);
    ASSERT_NE(FindIn(Camp, TEXT("Fire")), nullptr);
    EXPECT_TRUE(FindIn(Camp, TEXT("Fire"))->HasActorBegunPlay());
    EXPECT_EQ(Camp->GetLoadedLevel()->GetName(), FString(TEXT("Camp_Hidden")));
}

TEST_F(FLevelStreamingTest, TheWorldIsToldWhenALevelIsAddedAndBeforeItLeaves)
{
    TArray<FString> Heard;
    const FDelegateHandle Added = FWorldDelegates::LevelAddedToWorld.AddLambda([&](ULevel* Level, UWorld* InWorld) {
        // The delegates are shared by all worlds, so entries from any other world are filtered
        // out.
        if (InWorld == World) Heard.Add(FString(TEXT("added ")) + Level->GetName());
    });
    const FDelegateHandle Leaving = FWorldDelegates::PreLevelRemovedFromWorld.AddLambda([&](ULevel* Level, UWorld* InWorld) {
        // Its actors are still there while the world is told.
        if (InWorld == World) Heard.Add(FString::Printf(TEXT("leaving %s with %d actors"), *Level->GetName(), Level->Actors.Num()));
    });
    ULevelStreamingDynamic* Camp = Load(TEXT("Camp"), TEXT("Camp_Told"), true);
    ASSERT_NE(Camp, nullptr);
    TickFrames(3);
    ASSERT_EQ(Camp->GetLevelStreamingState(), ELevelStreamingState::LoadedVisible);
    // Read while the level is loaded; GetLoadedLevel() returns null once it has been unloaded.
    const int32 NumActors = Camp->GetLoadedLevel()->Actors.Num();
    Camp->SetShouldBeVisible(false);
    TickFrames(1);
    Camp->SetShouldBeVisible(true);
    TickFrames(1);
    // Unloading a visible level tells the world once, before its actors go.
    Camp->SetIsRequestingUnloadAndRemoval(true);
    TickFrames(3);
    // The lambdas hold references to this test's locals, so they have to be unbound before the
    // test returns.
    FWorldDelegates::LevelAddedToWorld.Remove(Added);
    FWorldDelegates::PreLevelRemovedFromWorld.Remove(Leaving);

    const FString Leave = FString::Printf(TEXT("leaving Camp_Told with %d actors"), NumActors);
    // In order: the first showing, the hiding, the second showing and the unload. The actor count
    // in the last entry shows that the level was still full when the world was told.
    const TArray<FString> Expected = {TEXT("added Camp_Told"), Leave, TEXT("added Camp_Told"), Leave};
    EXPECT_EQ(Heard, Expected);
}

TEST_F(FLevelStreamingTest, TwoInstancesOfOneLevelSideBySideAndNamesStayUnique)
{
    // The tent stands at X 10 in the level, so it ends up at -500 + 10 = -490 here and at 500 + 10
    // = 510 in the other instance.
    ULevelStreamingDynamic* West = Load(TEXT("/Game/Maps/Camp"), TEXT("Camp_West"), true, FTransform(FVector(-500, 0, 0)));
    ULevelStreamingDynamic* East = Load(TEXT("/Game/Maps/Camp"), TEXT("Camp_East"), true, FTransform(FVector(500, 0, 0)));
    ASSERT_NE(West, nullptr);
    ASSERT_NE(East, nullptr);
    {
        // A name in use is refused rather than shared.
        FLogCapture Capture;
        // No frame has run yet, so the name is taken from the moment of the request, not from when
        // the level is loaded.
        EXPECT_EQ(Load(TEXT("/Game/Maps/Camp"), TEXT("Camp_West")), nullptr);
        EXPECT_TRUE(Capture.Contains(TEXT("already exists"), ELogVerbosity::Warning));
    }
    TickFrames(3);
    ASSERT_TRUE(West->IsLevelVisible());
    ASSERT_TRUE(East->IsLevelVisible());
    EXPECT_NE(West->GetLoadedLevel(), East->GetLoadedLevel());
    EXPECT_TRUE(FindIn(West, TEXT("Tent"))->GetActorLocation().Equals(FVector(-490, 0, 0), 1e-3));
    EXPECT_TRUE(FindIn(East, TEXT("Tent"))->GetActorLocation().Equals(FVector(510, 0, 0), 1e-3));
    // One begin of play from each instance, though both actors are called Tent.
    EXPECT_EQ(CountEvents("BeginPlay Tent"), 2);

    // Without an override each instance gets a name of its own beside the level.
    ULevelStreamingDynamic* First = Load(TEXT("/Game/Maps/Camp"), FString());
    ULevelStreamingDynamic* Second = Load(TEXT("/Game/Maps/Camp"), FString());
    ASSERT_NE(First, nullptr);
    ASSERT_NE(Second, nullptr);
    // Generated names count up from 1; the instances with names of their own above did not use up
    // a number.
    EXPECT_EQ(First->GetWorldAssetPackageName(), FString(TEXT("/Game/Maps/Camp_LevelInstance_1")));
    EXPECT_EQ(Second->GetWorldAssetPackageName(), FString(TEXT("/Game/Maps/Camp_LevelInstance_2")));

    // Levels in other folders of the content directory; a long-package override keeps its folder.
    ULevelStreamingDynamic* Ruin = Load(TEXT("/Game/Locations/Deep/Ruin"), TEXT("/Game/Instances/Ruin_1"));
    ASSERT_NE(Ruin, nullptr);
    EXPECT_EQ(Ruin->GetWorldAssetPackageName(), FString(TEXT("/Game/Instances/Ruin_1")));
    TickFrames(3);
    EXPECT_TRUE(Ruin->IsLevelVisible());
    EXPECT_NE(FindIn(Ruin, TEXT("Pillar")), nullptr);
}

TEST_F(FLevelStreamingTest, FailuresAreReportedWithoutCrashing)
{
    FLogCapture Capture;
    // No level document: refused at once.
    EXPECT_EQ(Load(TEXT("/Game/Maps/NoSuchLevel"), TEXT("Ghost")), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("does not exist"), ELogVerbosity::Warning));
    // Starts as true so that the check after the call shows the refusal really wrote false.
    bool bSuccess = true;
    EXPECT_EQ(ULevelStreamingDynamic::LoadLevelInstance(nullptr, TEXT("Camp"), FVector::ZeroVector, FRotator::ZeroRotator, bSuccess), nullptr);
    EXPECT_FALSE(bSuccess);
    EXPECT_EQ(ULevelStreamingDynamic::LoadLevelInstanceBySoftObjectPtr(World, TSoftObjectPtr<UWorld>(), FVector::ZeroVector,
                                                                       FRotator::ZeroRotator, bSuccess),
              nullptr);
    EXPECT_FALSE(bSuccess);

    // Names that would leave the content directory or are not names at all.
    struct FCase
    {
        const TCHAR* Level;
        const TCHAR* Name;
    };
    // The first three cases fail on the level: a path with parent steps, a root other than /Game,
    // and a drive path. The last three name a level that exists and fail on the instance name: a
    // parent step, a space, and a folder with no name after it.
    for (const FCase& Case : {FCase{TEXT("/Game/../../etc/passwd"), TEXT("X1")}, FCase{TEXT("/Engine/Maps/Camp"), TEXT("X2")},
                              FCase{TEXT("C:\\Maps\\Camp"), TEXT("X3")}, FCase{TEXT("Camp"), TEXT("../Escape")},
                              FCase{TEXT("Camp"), TEXT("Has Space")}, FCase{TEXT("Camp"), TEXT("/Game/Maps/")}})
    {
        EXPECT_EQ(Load(Case.Level, Case.Name), nullptr) << Case.Level << " " << Case.Name;
    }
    // A refused request leaves no entry behind for the world to tick.
    EXPECT_TRUE(World->GetStreamingLevels().IsEmpty());

    // A document that is not a level: the instance fails to load and says so.
    ULevelStreamingDynamic* Broken = Load(TEXT("/Game/Maps/Broken"), TEXT("Broken_1"));
    // The file exists, so the request is accepted; that its text is no level comes out only when
    // it is loaded in the frames below.
    ASSERT_NE(Broken, nullptr);
    TickFrames(4);
    EXPECT_EQ(Broken->GetLevelStreamingState(), ELevelStreamingState::FailedToLoad);
    EXPECT_EQ(Broken->GetLoadedLevel(), nullptr);
    EXPECT_EQ(Listener->Loaded, 0);
    EXPECT_EQ(Listener->Shown, 0);
    EXPECT_TRUE(Capture.Contains(TEXT("Failed to load level /Game/Maps/Broken"), ELogVerbosity::Warning));

    // Released, it goes away like any other.
    Broken->SetIsRequestingUnloadAndRemoval(true);
    // A failed instance is not dropped by itself: it stays with the world until its removal is
    // requested.
    TickFrames(3);
    EXPECT_FALSE(World->GetStreamingLevels().Contains(Broken));
}

TEST_F(FLevelStreamingTest, UnloadAndRemovalTakesTheInstanceOutOfItsWorld)
{
    ULevelStreamingDynamic* Camp = Load(TEXT("Camp"), TEXT("Camp_Gone"));
    ASSERT_NE(Camp, nullptr);
    TickFrames(3);
    ASSERT_TRUE(Camp->IsLevelVisible());
    AWorldTestActor* Tent = FindIn(Camp, TEXT("Tent"));
    Camp->SetIsRequestingUnloadAndRemoval(true);
    // The wish changes at once, without a tick; the hiding, unloading and removal follow in the
    // frames below.
    EXPECT_FALSE(Camp->ShouldBeLoaded());
    TickFrames(4);
    // A visible level is hidden on its way out, so both events come, once each.
    EXPECT_EQ(Listener->Hidden, 1);
    EXPECT_EQ(Listener->Unloaded, 1);
    // Reading Tent after the unload relies on no garbage collection having run in between.
    EXPECT_EQ(Tent->EndPlayCount, 1);
    EXPECT_EQ(Camp->GetLevelStreamingState(), ELevelStreamingState::Removed);
    EXPECT_FALSE(World->GetStreamingLevels().Contains(Camp));
    // Only the persistent level is left.
    EXPECT_EQ(World->GetLevels().Num(), 1);

    // Its name is free again.
    EXPECT_NE(Load(TEXT("Camp"), TEXT("Camp_Gone")), nullptr);
}

TEST_F(FLevelStreamingTest, DiscardedInstanceTakesItsLevelAlong)
{
    // Covers both orders: the world ticks while the discarded instance still exists, or a
    // collection runs before the world has had a tick to react.
    for (const bool bCollectFirst : {false, true})
    {
        const FString Name = bCollectFirst ? TEXT("Camp_Collected") : TEXT("Camp_Discarded");
        ULevelStreamingDynamic* Camp = Load(TEXT("Camp"), Name);
        ASSERT_NE(Camp, nullptr);
        TickFrames(3);
        ASSERT_TRUE(Camp->IsLevelVisible());
        // Weak pointers, because the collections below are meant to destroy both objects and a raw
        // pointer could not tell.
        TWeakObjectPtr<AWorldTestActor> Tent(FindIn(Camp, TEXT("Tent")));
        TWeakObjectPtr<ULevel> Level(Camp->GetLoadedLevel());
        Camp->SetIsRequestingUnloadAndRemoval(true);
        Camp->MarkAsGarbage();
        if (bCollectFirst) CollectGarbage();
        TickFrames(1);
        // The tick lets go of the level and its actors; this collection then frees them, which is
        // what the weak pointers are checked for.
        CollectGarbage();
        EXPECT_FALSE(Tent.IsValid()) << *Name;
        EXPECT_FALSE(Level.IsValid()) << *Name;
        EXPECT_EQ(World->GetLevels().Num(), 1) << *Name;
        EXPECT_TRUE(World->GetStreamingLevels().IsEmpty()) << *Name;
    }
}

TEST_F(FLevelStreamingTest, WorldTearDownEndsThePlayOfHiddenLevels)
{
    ULevelStreamingDynamic* Camp = Load(TEXT("Camp"), TEXT("Camp_Teardown"));
    // The level is shown first so that its actors have begun play; otherwise there would be no
    // play to end.
    TickFrames(3);
    ASSERT_TRUE(Camp->IsLevelVisible());
    AWorldTestActor* Tent = FindIn(Camp, TEXT("Tent"));
    Camp->SetShouldBeVisible(false);
    TickFrames(1);
    ASSERT_FALSE(Camp->IsLevelVisible());
    World->BeginTearingDown(EEndPlayReason::Quit);
    // Hiding left the actor in play, so this single end comes from the teardown. A hidden level is
    // not in the world's level list, and a teardown that went through that list alone would pass
    // it by.
    EXPECT_EQ(Tent->EndPlayCount, 1);
    EXPECT_EQ(Tent->LastEndPlayReason, EEndPlayReason::Quit);
}

// Checks the name mapping by itself, without a world or files: only the resulting path is
// compared, and an empty path stands for a refused name.
TEST(LevelStreamingFilePath, LevelNamesMapIntoTheContentDirectoryOnly)
{
    const FString Content = FPaths::ProjectContentDir();
    // A bare name is looked up in the Maps folder.
    EXPECT_EQ(ULevelStreamingDynamic::GetLevelFilePath(TEXT("Camp")), FPaths::Combine(Content, TEXT("Maps/Camp.json")));
    // The object name after the dot is dropped, so the package path and the full object path lead
    // to the same file.
    EXPECT_EQ(ULevelStreamingDynamic::GetLevelFilePath(TEXT("/Game/Maps/Camp.Camp")), FPaths::Combine(Content, TEXT("Maps/Camp.json")));
    EXPECT_EQ(ULevelStreamingDynamic::GetLevelFilePath(TEXT("/Game/A/B")), FPaths::Combine(Content, TEXT("A/B.json")));
    // Among the refused forms are a root with no level after it, a parent step, a root other than
    // /Game, a relative path with a folder, a doubled slash and a drive prefix.
    for (const TCHAR* Bad : {TEXT(""), TEXT("/Game/"), TEXT("/Game/../x"), TEXT("/Script/Engine.World"), TEXT("a/b"), TEXT("/Game//x"),
                             TEXT("C:x")})
    {
        EXPECT_TRUE(ULevelStreamingDynamic::GetLevelFilePath(Bad).IsEmpty()) << Bad;
    }
}
