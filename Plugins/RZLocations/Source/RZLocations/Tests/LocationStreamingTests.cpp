/*
 * Drives placed locations through a playing test world and checks when their level instances are
 * requested, shown, let go of and discarded. A test places locations of a type built by one of the
 * Make helpers, attaches event records with Watch, and then either calls the location directly or
 * moves a gen source and ticks the world. Requests are made at once while loading and showing take
 * further ticks, so checks before a Tick concern what was asked for and checks after it what
 * arrived. A record sees nothing that happened before Watch, such as the events of registration.
 */
#include "Engine/Level.h"
#include "Engine/LevelStreamingDynamic.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "LocationTestSupport.h"
#include "Logging/LogCapture.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_Location.h"
#include "RZ_LocationGenSource.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsConsoleVariables.h"
#include "RZ_LocationsWorldSubsystem.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
// The offset of 10 along X is there to show the placement's yaw: turned by 90 degrees, the prop
// must end up 10 units along Y instead.
const TCHAR* CampLevel = TEXT(R"({ "Actors": [ { "Class": "RZTestLocationProp", "Name": "Tent", "Location": [10, 0, 0] } ] })");
const TCHAR* EmptyLevel = TEXT(R"({ "Actors": [] })");

// Everything that happened to one location.
struct FLocationEvents
{
    int32 LoadStarted = 0;
    // The values in the order they were raised, so a repeated or misplaced change fails a
    // comparison as well as a missing one.
    TArray<bool> LoadedChanges;
    // OnActivated is a dynamic delegate, which binds to functions of objects and not to lambdas,
    // so an object does the counting. Watch must have set this before Activations is called.
    URZTestActivationCounter* Counter = nullptr;

    int32 Activations() const { return Counter->Activations; }
};

// A playing world over a temporary content folder holding the level documents: "Camp" (one
// prop), "CampGen" (empty), "Broken" (not a level).
class FLocationStreamingTest : public FLocationsWorldTest
{
protected:
    // Optional so that the folder exists from SetUp until a chosen moment in TearDown, not for the
    // fixture's whole lifetime.
    std::optional<FScopedLocationsProject> Project;
    // Held by pointer because the lambdas bound in Watch and the references it returns point at
    // the records; growing the array moves the pointers but not the records.
    TArray<TUniquePtr<FLocationEvents>> Events;

    void SetUp() override
    {
        // The project and its levels come before the world, since types refer to the levels by
        // path. A failed assertion leaves SetUp early and the test body is then skipped, but
        // TearDown still runs.
        Project.emplace("tw_locationstreaming_");
        ASSERT_TRUE(FScopedLocationsProject::WriteLevel(TEXT("Camp"), CampLevel));
        ASSERT_TRUE(FScopedLocationsProject::WriteLevel(TEXT("CampGen"), EmptyLevel));
        ASSERT_TRUE(FScopedLocationsProject::WriteLevel(TEXT("Broken"), TEXT("this is not a level")));
        StartWorld(TEXT("LocationStreamingMap"));
    }

    void TearDown() override
    {
        // The base goes first: delegates still bound to locations write into the records through
        // raw pointers, so the records and the content folder have to outlast it.
        FLocationsWorldTest::TearDown();
        Events.Empty();
        Project.reset();
    }

    static URZ_LocationPrimaryDataAsset* MakeType(const TCHAR* Name, int32 StreamingDistance = 1000)
    {
        // The bounds reach 50 units from the origin to each side, so a location at X 1000 covers
        // 950 to 1050. No level is set here, which makes a bare type that can be activated but has
        // nothing to load.
        URZ_LocationPrimaryDataAsset* Type = MakeLocationType(UniqueTestName(Name), 50.0);
        Type->StreamingDistance = StreamingDistance;
        return Type;
    }
    // Generation and content levels.
    static URZ_LocationPrimaryDataAsset* MakeSplitType(const TCHAR* Name, int32 StreamingDistance = 1000)
    {
        // Level stays unset. Either one of the two levels below is enough to make a type use split
        // levels, which some tests rely on by setting just one.
        URZ_LocationPrimaryDataAsset* Type = MakeType(Name, StreamingDistance);
        Type->GenLevel = LocationLevelRef(TEXT("CampGen"));
        Type->ContentLevel = LocationLevelRef(TEXT("Camp"));
        return Type;
    }
    // One level that carries both.
    static URZ_LocationPrimaryDataAsset* MakeLegacyType(const TCHAR* Name, int32 StreamingDistance = 1000)
    {
        URZ_LocationPrimaryDataAsset* Type = MakeType(Name, StreamingDistance);
        Type->Level = LocationLevelRef(TEXT("Camp"));
        return Type;
    }

    FLocationEvents& Watch(URZ_Location* Location)
    {
        FLocationEvents& Entry = *Events.Add_GetRef(MakeUnique<FLocationEvents>());
        Entry.Counter = CountActivations(Location);
        FLocationEvents* Raw = &Entry;
        Location->OnLoadStarted.AddLambda([Raw](URZ_Location*) { ++Raw->LoadStarted; });
        Location->OnLoadedChanged.AddLambda([Raw](URZ_Location*, bool bLoaded) { Raw->LoadedChanges.Add(bLoaded); });
        return Entry;
    }

    // The active locations, whatever order the index found them in.
    ::testing::AssertionResult ActiveAre(std::initializer_list<URZ_Location*> Expected) const
    {
        const TArray<URZ_Location*> Found = Active();
        // Equal counts plus the presence of each expected location mean equal sets, as long as the
        // expected list names no location twice.
        bool bSame = Found.Num() == static_cast<int32>(Expected.size());
        for (URZ_Location* Location : Expected)
        {
            bSame = bSame && Found.Contains(Location);
        }
        if (bSame) return ::testing::AssertionSuccess();
        FString Names;
        for (const URZ_Location* Location : Found) Names += Location->GetLocationName() + TEXT(" ");
        return ::testing::AssertionFailure() << "active: " << *Names;
    }

    // Reads the request and not the state, so it can be checked in the tick that made the request.
    // A null instance counts as not requested, which lets callers pass a location that was never
    // activated.
    static bool IsRequestedShown(const ULevelStreaming* Instance) { return Instance && Instance->ShouldBeVisible(); }

    static AActor* FindProp(const URZ_Location* Location, const TCHAR* Name)
    {
        // Searches the content instance (or the single level) and not the generation instance, and
        // finds nothing until that level is loaded.
        ULevel* Level = Location->GetLevel();
        if (!Level) return nullptr;
        for (AActor* Actor : Level->Actors)
        {
            // A level's actor list can hold null entries, hence the test before the name is read.
            if (Actor && Actor->GetName() == Name) return Actor;
        }
        return nullptr;
    }
};
}

// ---- Level instances of one location.

TEST_F(FLocationStreamingTest, SplitLevelsBecomeAGenerationAndAContentInstanceAtTheUprightPlacement)
{
    URZ_LocationPrimaryDataAsset* Type = MakeSplitType(TEXT("Camp"));
    // Pitch, roll and scale of the placement do not reach the instances.
    const FTransform Tilted(FRotator(20.0, 90.0, 10.0), FVector(-1000.4, 2000.6, 300.0), FVector(2.0));
    FLogCapture Log;
    URZ_Location* Camp = Place(Type, Tilted);
    FLocationEvents& Seen = Watch(Camp);
    const FString Name = Camp->GetLocationName();
    // X -1000.4 rounds to -1000 and Y 2000.6 to 2001; Z is not part of the name.
    EXPECT_EQ(Name, Type->GetName() + TEXT("_-1000_2001"));

    // The generation level is requested as soon as the location exists; the content waits.
    ULevelStreamingDynamic* Gen = Camp->GetGenStreamingDynamic();
    ASSERT_NE(Gen, nullptr);
    // The instance's package is named after the location with a suffix for its role: "_Gen" here,
    // "_Content" for the content level, and none for a single level.
    EXPECT_EQ(Gen->GetWorldAssetPackageName(), FString(TEXT("/Game/Locations/")) + Name + TEXT("_Gen"));
    EXPECT_TRUE(IsRequestedShown(Gen));
    EXPECT_EQ(Camp->GetGenerationStreamingLevel(), Gen);
    EXPECT_EQ(Camp->GetStreamingDynamic(), nullptr);
    EXPECT_TRUE(Subsystem->LoadingGenerationLocations.Contains(Camp));
    EXPECT_EQ(Subsystem->GetPendingGenerationLoadCount(), 1);
    EXPECT_FALSE(Camp->IsGenLoaded());

    Tick(3);
    EXPECT_TRUE(Gen->IsLevelVisible());
    EXPECT_TRUE(Camp->IsGenLoaded());
    EXPECT_TRUE(Log.ContainsExact(FString(TEXT("Gen level shown for location ")) + Name));
    EXPECT_TRUE(Subsystem->LoadingGenerationLocations.IsEmpty());
    EXPECT_EQ(Subsystem->GetPendingGenerationLoadCount(), 0);
    EXPECT_FALSE(Camp->IsLoaded());

    int32 AllLoaded = 0;
    // Bound after the generation level has shown, and raised each time the content-loading list
    // runs empty. The count therefore reaches 1 after the first activation and 2 after the second.
    Subsystem->OnAllLocationsLoaded.AddLambda([&AllLoaded] { ++AllLoaded; });
    Camp->Activate();
    ULevelStreamingDynamic* Content = Camp->GetStreamingDynamic();
    ASSERT_NE(Content, nullptr);
    EXPECT_EQ(Content->GetWorldAssetPackageName(), FString(TEXT("/Game/Locations/")) + Name + TEXT("_Content"));
    EXPECT_TRUE(IsRequestedShown(Content));
    // A blocking load or unload would stall the frame in which the streaming pass changes its
    // mind.
    EXPECT_FALSE(Content->bShouldBlockOnLoad);
    EXPECT_FALSE(Content->bShouldBlockOnUnload);
    EXPECT_EQ(Seen.LoadStarted, 1);
    EXPECT_EQ(Seen.Activations(), 1);
    EXPECT_TRUE(Subsystem->LoadingLocations.Contains(Camp));
    EXPECT_FALSE(Subsystem->LoadingGenerationLocations.Contains(Camp)) << "the content of split levels is no generation content";

    Tick(3);
    ASSERT_TRUE(Camp->IsLoaded());
    EXPECT_EQ(Camp->GetLevel(), Content->GetLoadedLevel());
    EXPECT_TRUE(Subsystem->LoadingLocations.IsEmpty());
    EXPECT_EQ(AllLoaded, 1);
    EXPECT_EQ(Seen.LoadedChanges, TArray<bool>({true}));
    AActor* Tent = FindProp(Camp, TEXT("Tent"));
    ASSERT_NE(Tent, nullptr);
    // The prop's (10, 0, 0) turned by yaw 90 is (0, 10, 0), and added to the placement it gives Y
    // 2000.6 + 10 = 2010.6. Had the scale of 2 reached the instance, Y would be 2020.6.
    EXPECT_TRUE(Tent->GetActorLocation().Equals(FVector(-1000.4, 2010.6, 300.0), 1e-3)) << *Tent->GetActorLocation().ToString();
    EXPECT_NEAR(Tent->GetActorRotation().Pitch, 0.0, 1e-3);
    EXPECT_NEAR(Tent->GetActorRotation().Yaw, 90.0, 1e-3);
    EXPECT_TRUE(Tent->GetActorScale3D().Equals(FVector::OneVector, 1e-6));

    // Deactivated: the content goes, the instance and the generation level stay.
    Camp->Deactivate();
    // The change is raised by Deactivate itself, before any tick has taken the level out of the
    // world.
    EXPECT_EQ(Seen.LoadedChanges, TArray<bool>({true, false}));
    EXPECT_FALSE(Content->ShouldBeLoaded());
    Tick(3);
    EXPECT_FALSE(Camp->IsLoaded());
    EXPECT_EQ(Camp->GetLevel(), nullptr);
    EXPECT_EQ(Camp->GetStreamingDynamic(), Content);
    EXPECT_TRUE(Camp->IsGenLoaded());

    // Activated again: the same instance comes back.
    Camp->Activate();
    EXPECT_EQ(Camp->GetStreamingDynamic(), Content);
    // Reusing the instance still counts as a new load, so the start is announced a second time.
    EXPECT_EQ(Seen.LoadStarted, 2);
    Tick(4);
    EXPECT_TRUE(Camp->IsLoaded());
    EXPECT_EQ(AllLoaded, 2);
}

TEST_F(FLocationStreamingTest, ActivatingWhileTheContentIsRequestedRaisesNothing)
{
    URZ_Location* Camp = Place(MakeSplitType(TEXT("Camp")), FVector(0.0));
    FLocationEvents& Seen = Watch(Camp);
    Camp->Activate();
    // The instance is already requested visible, so this call returns without raising anything.
    // The third call below checks the same once the level is shown.
    Camp->Activate();
    EXPECT_EQ(Seen.Activations(), 1);
    EXPECT_EQ(Seen.LoadStarted, 1);
    Tick(4);
    ASSERT_TRUE(Camp->IsLoaded());
    Camp->Activate();
    EXPECT_EQ(Seen.Activations(), 1);
    EXPECT_EQ(Seen.LoadStarted, 1);
    EXPECT_EQ(Seen.LoadedChanges, TArray<bool>({true}));
}

TEST_F(FLocationStreamingTest, ATypeWithoutContentIsActivatedEveryTimeAndNeverLoads)
{
    // Split levels with only a generation level, and a type with no level at all.
    URZ_LocationPrimaryDataAsset* GenOnly = MakeType(TEXT("GenOnly"));
    GenOnly->GenLevel = LocationLevelRef(TEXT("CampGen"));
    for (URZ_LocationPrimaryDataAsset* Type : {GenOnly, MakeType(TEXT("Bare"))})
    {
        // Events is empty on the first round and holds one record on the second, so the two
        // locations stand at Y 0 and Y 5000.
        URZ_Location* Location = Place(Type, FVector(0.0, 5000.0 * Events.Num(), 0.0));
        FLocationEvents& Seen = Watch(Location);
        Location->Activate();
        Location->Activate();
        Location->Activate();
        // The early return in Activate depends on an instance that is already requested visible.
        // Without one it never applies, so three calls raise three activations.
        EXPECT_EQ(Seen.Activations(), 3) << *Type->GetName();
        EXPECT_EQ(Seen.LoadStarted, 0);
        EXPECT_EQ(Location->GetStreamingDynamic(), nullptr);
        EXPECT_FALSE(Subsystem->LoadingLocations.Contains(Location));
        Location->Deactivate();
        EXPECT_TRUE(Seen.LoadedChanges.IsEmpty()) << "nothing was loaded, nothing is let go of";
    }
}

TEST_F(FLocationStreamingTest, SplitLevelsWithoutAGenerationLevelMakeOnlyTheContentInstance)
{
    URZ_LocationPrimaryDataAsset* Type = MakeType(TEXT("ContentOnly"));
    Type->ContentLevel = LocationLevelRef(TEXT("Camp"));
    // Guards the premise of the test: a content level alone already makes the type split.
    ASSERT_TRUE(Type->UsesSplitLevels());
    URZ_Location* Camp = Place(Type, FVector(0.0));
    EXPECT_EQ(Camp->GetGenStreamingDynamic(), nullptr);
    EXPECT_TRUE(Subsystem->LoadingGenerationLocations.IsEmpty());
    Camp->Activate();
    Tick(4);
    EXPECT_TRUE(Camp->IsLoaded());
    EXPECT_FALSE(Camp->IsGenLoaded());
    EXPECT_EQ(Camp->GetGenStreamingDynamic(), nullptr);
    // For split levels the answer is the generation instance or nothing; it does not fall back to
    // the content instance, so nobody waits for generation content that does not exist.
    EXPECT_EQ(Camp->GetGenerationStreamingLevel(), nullptr);
    EXPECT_EQ(Camp->GetStreamingDynamic()->GetWorldAssetPackageName(), FString(TEXT("/Game/Locations/")) + Camp->GetLocationName() + TEXT("_Content"));
}

TEST_F(FLocationStreamingTest, ASingleLevelCarriesTheGenerationContent)
{
    URZ_Location* Camp = Place(MakeLegacyType(TEXT("Legacy")), FVector(4000.0, 0.0, 0.0));
    EXPECT_EQ(Camp->GetGenStreamingDynamic(), nullptr);
    EXPECT_TRUE(Subsystem->LoadingGenerationLocations.IsEmpty()) << "nothing streams before activation";
    Camp->Activate();
    ULevelStreamingDynamic* Instance = Camp->GetStreamingDynamic();
    ASSERT_NE(Instance, nullptr);
    EXPECT_EQ(Instance->GetWorldAssetPackageName(), FString(TEXT("/Game/Locations/")) + Camp->GetLocationName());
    EXPECT_EQ(Camp->GetGenerationStreamingLevel(), Instance);
    EXPECT_TRUE(Subsystem->LoadingLocations.Contains(Camp));
    // The one instance is listed as both content and generation content, so world generation waits
    // for it too. Showing it has to clear both lists, as checked after the ticks.
    EXPECT_TRUE(Subsystem->LoadingGenerationLocations.Contains(Camp));
    EXPECT_EQ(Subsystem->GetPendingGenerationLoadCount(), 1);
    Tick(4);
    EXPECT_TRUE(Camp->IsLoaded());
    EXPECT_FALSE(Camp->IsGenLoaded()) << "there is no generation instance of its own";
    EXPECT_TRUE(Subsystem->LoadingLocations.IsEmpty());
    EXPECT_TRUE(Subsystem->LoadingGenerationLocations.IsEmpty());
}

TEST_F(FLocationStreamingTest, LevelsThatCannotBeInstancedAreLoggedAndTriedAgain)
{
    URZ_LocationPrimaryDataAsset* Type = MakeType(TEXT("Missing"));
    // The path names no level in the content folder, so the instance is refused during Activate
    // and not later while loading.
    Type->Level = LocationLevelRef(TEXT("NoSuchLevel"));
    URZ_Location* Camp = Place(Type, FVector(0.0));
    FLocationEvents& Seen = Watch(Camp);
    FLogCapture Log;
    Camp->Activate();
    // The same name appears twice on purpose: first as the instance name, which has no suffix for
    // a single level, then as the location's name.
    const FString Expected = FString::Printf(TEXT("Failed to load level instance %s (/Game/Locations/NoSuchLevel.NoSuchLevel) for location %s"),
                                             *Camp->GetLocationName(), *Camp->GetLocationName());
    EXPECT_TRUE(Log.Contains(FName(TEXT("LogRZLocations")), ELogVerbosity::Error, Expected));
    EXPECT_EQ(Camp->GetStreamingDynamic(), nullptr);
    // A refused instance raises neither event and leaves no entry in the loading list; an entry
    // that could never finish would keep OnAllLocationsLoaded from being raised.
    EXPECT_EQ(Seen.Activations(), 0);
    EXPECT_EQ(Seen.LoadStarted, 0);
    EXPECT_TRUE(Subsystem->LoadingLocations.IsEmpty());
    // No instance was kept, so the next activation makes a fresh attempt and logs the error again.
    Camp->Activate();
    EXPECT_EQ(Log.Count(Expected), 2);

    // Two locations whose instance names collide: the second is refused, the first is untouched.
    URZ_LocationPrimaryDataAsset* Camps = MakeLegacyType(TEXT("Twin"));
    // 100.2 and 99.8 both round to 100, which gives both locations the same name and so the same
    // instance package name.
    URZ_Location* First = Place(Camps, FVector(100.2, 0.0, 0.0));
    URZ_Location* Second = Place(Camps, FVector(99.8, 0.0, 0.0));
    ASSERT_EQ(First->GetLocationName(), Second->GetLocationName());
    First->Activate();
    Second->Activate();
    EXPECT_NE(First->GetStreamingDynamic(), nullptr);
    EXPECT_EQ(Second->GetStreamingDynamic(), nullptr);
    Tick(4);
    EXPECT_TRUE(First->IsLoaded());
}

TEST_F(FLocationStreamingTest, GenerationLevelsThatFailAreLoggedOnceAndNoLongerCounted)
{
    URZ_LocationPrimaryDataAsset* Type = MakeType(TEXT("BrokenGen"));
    // This level exists but cannot be read, so the instance is accepted at placement and fails
    // some ticks later, unlike a level that is missing.
    Type->GenLevel = LocationLevelRef(TEXT("Broken"));
    Type->ContentLevel = LocationLevelRef(TEXT("Camp"));
    TArray<URZ_Location*> Locations;
    for (int32 Index = 0; Index < 3; ++Index)
    {
        // The spacing keeps the rounded coordinates, and with them the instance names, distinct.
        Locations.Add(Place(Type, FVector(Index * 10000.0, 0.0, 0.0)));
    }
    EXPECT_EQ(Subsystem->GetPendingGenerationLoadCount(), 3);
    Tick(1);
    EXPECT_EQ(Subsystem->GetPendingGenerationLoadCount(), 3) << "still loading";
    Tick(2);
    // Capturing starts after the ticks because the failure is logged by the count query that
    // notices it. The query drops the location from the list as it does so, and the second query
    // therefore logs nothing more.
    FLogCapture Log;
    EXPECT_EQ(Subsystem->GetPendingGenerationLoadCount(), 0);
    EXPECT_TRUE(Subsystem->LoadingGenerationLocations.IsEmpty());
    EXPECT_EQ(Subsystem->GetPendingGenerationLoadCount(), 0);
    EXPECT_EQ(Log.Count(ELogVerbosity::Error), 3);
    for (URZ_Location* Location : Locations)
    {
        // The failed instance is still held by its location, which is why its package name can be
        // read here.
        const FString Expected = FString::Printf(TEXT("Generation level %s of location %s failed to load; world generation continues without it"),
                                                 *Location->GetGenStreamingDynamic()->GetWorldAssetPackageName(), *Location->GetLocationName());
        EXPECT_EQ(Log.Count(Expected), 1) << *Expected;
    }
}

TEST_F(FLocationStreamingTest, ReleasingTheLastLoadingLocationAnnouncesThatAllAreLoaded)
{
    URZ_LocationPrimaryDataAsset* Type = MakeSplitType(TEXT("Camp"));
    URZ_Location* A = Place(Type, FVector(0.0));
    URZ_Location* B = Place(Type, FVector(10000.0, 0.0, 0.0));
    FLocationEvents& SeenA = Watch(A);
    A->Activate();
    B->Activate();
    // Unregistering clears the location's own pointers, so the instances are remembered here to
    // check what becomes of them.
    ULevelStreamingDynamic* ContentA = A->GetStreamingDynamic();
    ULevelStreamingDynamic* GenA = A->GetGenStreamingDynamic();
    ASSERT_TRUE(ContentA && GenA);
    int32 AllLoaded = 0;
    Subsystem->OnAllLocationsLoaded.AddLambda([&AllLoaded] { ++AllLoaded; });

    ASSERT_TRUE(Subsystem->UnregisterLocation(A));
    EXPECT_EQ(AllLoaded, 0) << "B is still loading";
    // Release reports the content as let go of even though it was requested and never shown.
    EXPECT_EQ(SeenA.LoadedChanges, TArray<bool>({false}));
    EXPECT_EQ(A->GetStreamingDynamic(), nullptr);
    EXPECT_EQ(A->GetGenStreamingDynamic(), nullptr);
    // IsValid is false for an object marked as garbage, so the instances were discarded and not
    // merely unlinked from the location.
    EXPECT_FALSE(IsValid(ContentA));
    EXPECT_FALSE(IsValid(GenA));
    EXPECT_FALSE(Subsystem->LoadingGenerationLocations.Contains(A));
    ASSERT_TRUE(Subsystem->UnregisterLocation(B));
    // Taking B out empties the loading list, and that raises the announcement although neither
    // content level ever arrived.
    EXPECT_EQ(AllLoaded, 1);
    EXPECT_TRUE(Subsystem->LoadingLocations.IsEmpty());

    // The discarded instances leave the world without ever showing.
    Tick(4);
    EXPECT_TRUE(World->GetStreamingLevels().IsEmpty());
    EXPECT_TRUE(SeenA.LoadedChanges == TArray<bool>({false}));
}

TEST_F(FLocationStreamingTest, ContentLetGoOfBeforeItShowsIsNoLongerLoading)
{
    URZ_Location* Split = Place(MakeSplitType(TEXT("Camp")), FVector(0.0));
    URZ_Location* Legacy = Place(MakeLegacyType(TEXT("Legacy")), FVector(10000.0, 0.0, 0.0));
    // Lets the split location's generation level show first, so that the pending count of 1 below
    // stands for the single level alone.
    Tick(4);
    int32 AllLoaded = 0;
    Subsystem->OnAllLocationsLoaded.AddLambda([&AllLoaded] { ++AllLoaded; });
    Split->Activate();
    Legacy->Activate();
    EXPECT_EQ(Subsystem->GetPendingGenerationLoadCount(), 1);
    Split->Deactivate();
    // The single level is still loading, so the list is not empty yet.
    EXPECT_EQ(AllLoaded, 0);
    Legacy->Deactivate();
    EXPECT_EQ(AllLoaded, 1);
    EXPECT_TRUE(Subsystem->LoadingLocations.IsEmpty());
    EXPECT_EQ(Subsystem->GetPendingGenerationLoadCount(), 0) << "a single level nobody wants shown holds up no generation wait";
    Tick(4);
    EXPECT_FALSE(Split->IsLoaded());
    EXPECT_FALSE(Legacy->IsLoaded());
    EXPECT_TRUE(Split->IsGenLoaded());
}

// ---- Gen sources and the streaming pass.

TEST_F(FLocationStreamingTest, GenSourcesJoinWhilePlayingAndStandWhereTheirOwnerStands)
{
    ARZTestGenSourceActor* Player = SpawnSource(FVector(100.0, 200.0, 300.0));
    ARZTestGenSourceActor* Other = SpawnSource(FVector(0.0));
    ASSERT_EQ(Subsystem->GenSources.Num(), 2);
    EXPECT_EQ(Subsystem->GenSources[0], Player->Source);
    EXPECT_EQ(Player->Source->GetSourceLocation(), FVector(100.0, 200.0, 300.0));
    Player->SetActorLocation(FVector(-5.0, 0.0, 0.0));
    EXPECT_EQ(Player->Source->GetSourceLocation(), FVector(-5.0, 0.0, 0.0));
    // Destroying the owner ends play for its component, which takes the component out of the
    // subsystem's list.
    Player->Destroy();
    ASSERT_EQ(Subsystem->GenSources.Num(), 1);
    EXPECT_EQ(Subsystem->GenSources[0], Other->Source);

    // Without a root the source stands at the origin.
    AActor* Rootless = World->SpawnActor<AActor>(AActor::StaticClass(), FTransform(FVector(900.0)));
    // A plain actor has no root component to hold its spawn transform, so the 900s are lost. The
    // component is never registered and does not join GenSources; it is only asked for its
    // position.
    URZ_LocationGenSource* Loose = NewObject<URZ_LocationGenSource>(Rootless);
    EXPECT_EQ(Loose->GetSourceLocation(), FVector::ZeroVector);
}

TEST_F(FLocationStreamingTest, ALocationIsActiveExactlyWithinItsStreamingDistanceHorizontally)
{
    // A long-reaching type makes the query box larger than the near type's distance.
    Place(MakeType(TEXT("Far"), 30000), FVector(900000.0, 0.0, 0.0));
    // With a level, so that being active shows in the level request too.
    URZ_LocationPrimaryDataAsset* Type = MakeLegacyType(TEXT("Near"), 1000);
    struct FCase
    {
        const TCHAR* Name;
        FVector Offset;
        bool bActive;
    };
    // The distance is inclusive and ignores height: 600 and 800 give exactly 1000, which is
    // inside, while 800.01 gives about 1000.008, which is not. The two vertical cases would fail
    // at once if Z counted.
    const FCase Cases[] = {
        {TEXT("at the distance, diagonally"), FVector(600.0, 800.0, 0.0), true},
        {TEXT("a hair farther"), FVector(600.0, 800.01, 0.0), false},
        {TEXT("straight above"), FVector(0.0, 0.0, 50000.0), true},
        {TEXT("far below, just inside"), FVector(0.0, -999.0, -80000.0), true},
    };
    ARZTestGenSourceActor* Player = SpawnSource(FVector(0.0));
    for (int32 Index = 0; Index < static_cast<int32>(std::size(Cases)); ++Index)
    {
        const FCase& Case = Cases[Index];
        // Each case has its own location 100000 units from the last, so locations left from
        // earlier cases are out of reach of the source.
        const FVector Origin(Index * 100000.0, 50000.0, 0.0);
        URZ_Location* Location = Place(Type, Origin);
        Player->SetActorLocation(Origin + Case.Offset);
        Tick(1);
        EXPECT_EQ(Active().Contains(Location), Case.bActive) << Case.Name;
        // In the inactive case the location was never activated and has no instance at all, which
        // also counts as not requested.
        EXPECT_EQ(IsRequestedShown(Location->GetStreamingDynamic()), Case.bActive) << Case.Name << ": the level follows the activation";
    }

    // A type without bounds is found where it stands, not at the origin.
    URZ_LocationPrimaryDataAsset* Boundless = MakeType(TEXT("Boundless"), 1000);
    Boundless->LevelBounds = FBox();
    URZ_Location* Lone = Place(Boundless, FVector(-300000.0, 0.0, 0.0));
    // A location wrongly indexed at the origin would be found from here, though it stands 300000
    // units away.
    Player->SetActorLocation(FVector(0.0));
    Tick(1);
    EXPECT_FALSE(Active().Contains(Lone));
    Player->SetActorLocation(FVector(-300500.0, 0.0, 0.0));
    Tick(1);
    EXPECT_TRUE(ActiveAre({Lone}));
}

TEST_F(FLocationStreamingTest, LocationsStayActiveWhileAnySourceIsNear)
{
    URZ_LocationPrimaryDataAsset* Type = MakeSplitType(TEXT("Camp"), 1000);
    URZ_Location* West = Place(Type, FVector(-900.0, 0.0, 0.0));
    URZ_Location* Middle = Place(Type, FVector(0.0));
    URZ_Location* East = Place(Type, FVector(900.0, 0.0, 0.0));
    // With a distance of 1000, the first source reaches West (400 away) and Middle (500), the
    // second Middle (500) and East (400). Middle is thus held by both, the others by one each.
    ARZTestGenSourceActor* First = SpawnSource(FVector(-500.0, 0.0, 0.0));
    ARZTestGenSourceActor* Second = SpawnSource(FVector(500.0, 0.0, 0.0));
    Tick(1);
    EXPECT_TRUE(ActiveAre({West, Middle, East}));
    Tick(4);
    EXPECT_TRUE(West->IsLoaded() && Middle->IsLoaded() && East->IsLoaded());

    FLocationEvents& SeenWest = Watch(West);
    FLocationEvents& SeenMiddle = Watch(Middle);
    First->SetActorLocation(FVector(-50000.0, 0.0, 0.0));
    Tick(1);
    // West is 1400 from the remaining source and goes, while Middle is still 500 from it and must
    // not be let go of even briefly.
    EXPECT_TRUE(ActiveAre({Middle, East}));
    EXPECT_EQ(SeenWest.LoadedChanges, TArray<bool>({false}));
    EXPECT_FALSE(West->GetStreamingDynamic()->ShouldBeLoaded());
    EXPECT_TRUE(SeenMiddle.LoadedChanges.IsEmpty());

    // The last source leaves: everything goes in the same pass.
    Second->SetActorLocation(FVector(50000.0, 0.0, 0.0));
    Tick(1);
    EXPECT_TRUE(Active().IsEmpty());
    EXPECT_EQ(SeenMiddle.LoadedChanges, TArray<bool>({false}));
    Tick(4);
    EXPECT_FALSE(Middle->IsLoaded() || East->IsLoaded() || West->IsLoaded());
    EXPECT_TRUE(Middle->IsGenLoaded()) << "generation content stays";

    // Back again: activated once, not once per source.
    FLocationEvents& SeenEast = Watch(East);
    First->SetActorLocation(FVector(800.0, 0.0, 0.0));
    // East is 100 from both sources. Middle is 800 from the first and exactly 1000 from the
    // second, and West is at least 1700 from either.
    Second->SetActorLocation(FVector(1000.0, 0.0, 0.0));
    Tick(1);
    EXPECT_EQ(SeenEast.Activations(), 1);
    EXPECT_TRUE(ActiveAre({Middle, East}));
}

TEST_F(FLocationStreamingTest, PinnedLegacyLocationsStayActiveUntilUnpinned)
{
    URZ_Location* LegacyA = Place(MakeLegacyType(TEXT("Legacy")), FVector(0.0));
    URZ_Location* LegacyB = Place(MakeLegacyType(TEXT("Legacy")), FVector(20000.0, 0.0, 0.0));
    URZ_Location* Split = Place(MakeSplitType(TEXT("Camp")), FVector(40000.0, 0.0, 0.0));
    URZ_LocationPrimaryDataAsset* AlwaysType = MakeLegacyType(TEXT("Always"));
    // Has to be set before Place, because registration is what activates an always-loaded
    // location.
    AlwaysType->AlwaysLoaded = true;
    URZ_Location* Always = Place(AlwaysType, FVector(60000.0, 0.0, 0.0));

    // Counts the two single-level locations. The split one is skipped, and so is the always-loaded
    // one despite its single level.
    EXPECT_EQ(Subsystem->PinLegacyLocations(), 2);
    EXPECT_TRUE(LegacyA->IsPinned() && LegacyB->IsPinned());
    EXPECT_FALSE(Split->IsPinned() || Always->IsPinned());
    EXPECT_EQ(Active(), TArray<URZ_Location*>({LegacyA, LegacyB}));
    EXPECT_EQ(Subsystem->PinLegacyLocations(), 2);
    EXPECT_EQ(Active().Num(), 2) << "pinning twice lists them once";

    // No gen source anywhere: pins keep them.
    Tick(5);
    EXPECT_EQ(Active(), TArray<URZ_Location*>({LegacyA, LegacyB}));
    EXPECT_TRUE(LegacyA->IsLoaded() && LegacyB->IsLoaded());

    SpawnSource(FVector(20500.0, 0.0, 0.0));
    // Unpinning clears the flags and nothing else; the locations leave the active list in the next
    // streaming pass, hence the tick before the list is compared.
    Subsystem->UnpinAllLocations();
    EXPECT_FALSE(LegacyA->IsPinned() || LegacyB->IsPinned());
    Tick(1);
    // The source stands 500 from LegacyB and 20500 from LegacyA, so only the former is kept.
    EXPECT_EQ(Active(), TArray<URZ_Location*>({LegacyB}));
    EXPECT_FALSE(LegacyA->GetStreamingDynamic()->ShouldBeLoaded());
    EXPECT_TRUE(IsRequestedShown(Always->GetStreamingDynamic())) << "always-loaded locations are never streamed out";
}

TEST_F(FLocationStreamingTest, AlwaysLoadedLocationsAreLeftToThemselves)
{
    URZ_LocationPrimaryDataAsset* Type = MakeLegacyType(TEXT("Always"));
    Type->AlwaysLoaded = true;
    URZ_Location* Camp = Place(Type, FVector(0.0));
    EXPECT_TRUE(IsRequestedShown(Camp->GetStreamingDynamic()));
    ARZTestGenSourceActor* Player = SpawnSource(FVector(0.0));
    Tick(4);
    // The content is loaded, but the list holds what streaming or pinning activated, and
    // registration activated this one. With a source right on top of it, the pass still does not
    // add it.
    EXPECT_TRUE(Active().IsEmpty());
    Player->SetActorLocation(FVector(90000.0, 0.0, 0.0));
    Tick(4);
    EXPECT_TRUE(Camp->IsLoaded());
}

TEST_F(FLocationStreamingTest, WithStreamingOffTheTickNeitherActivatesNorDeactivates)
{
    URZ_LocationPrimaryDataAsset* Type = MakeSplitType(TEXT("Camp"));
    URZ_Location* Near = Place(Type, FVector(0.0));
    URZ_Location* Later = Place(Type, FVector(20000.0, 0.0, 0.0));
    ARZTestGenSourceActor* Player = SpawnSource(FVector(0.0));
    Tick(1);
    ASSERT_EQ(Active(), TArray<URZ_Location*>({Near}));
    {
        // The switch returns to its earlier value at the end of this block, so the Tick after it
        // streams again.
        FScopedCVar Off(RZ_LocationsCVars::EnableStreaming, false);
        Player->SetActorLocation(FVector(20000.0, 0.0, 0.0));
        Tick(3);
        EXPECT_EQ(Active(), TArray<URZ_Location*>({Near}));
        EXPECT_TRUE(IsRequestedShown(Near->GetStreamingDynamic()));
        EXPECT_EQ(Later->GetStreamingDynamic(), nullptr);
        // A pass run by hand (as the placer does) still streams.
        Subsystem->ProcessGenSources();
        // Tick checks the switch and ProcessGenSources does not, so the direct call moves the
        // activation from Near to Later.
        EXPECT_EQ(Active(), TArray<URZ_Location*>({Later}));
    }
    Tick(1);
    EXPECT_EQ(Active(), TArray<URZ_Location*>({Later}));
}

TEST_F(FLocationStreamingTest, ActivationByTheStreamingPassRunsInsideItsProfilerScopes)
{
    URZ_Location* Camp = Place(MakeType(TEXT("Camp")), FVector(0.0));
    FLocationEvents& Seen = Watch(Camp);
    SpawnSource(FVector(0.0));
    // The channel is on for this single tick, so that the activation happens while scopes are
    // being recorded.
    UE::Trace::CpuChannel.Toggle(true);
    Tick(1);
    UE::Trace::CpuChannel.Toggle(false);
    ASSERT_EQ(Seen.Activations(), 1);
    // Scopes are listed from the outermost inwards. The quotation marks belong to the first two
    // names and the third has none, so renaming or requoting a scope breaks this comparison.
    EXPECT_EQ(Seen.Counter->ScopesAtActivation,
              std::vector<std::string>({"\"URZ_LocationsWorldSubsystem::ProcessGenSources\"", "\"URZ_LocationsWorldSubsystem::ProcessGenSources::Query\"",
                                        "URZ_Location::Activate"}));
}

TEST_F(FLocationStreamingTest, BoundsDebugPassTakesEveryRegisteredLocation)
{
    URZ_LocationPrimaryDataAsset* Type = MakeType(TEXT("Camp"));
    Place(Type, FVector(1000.0, 0.0, 0.0));
    Place(MakeType(TEXT("Other")), FVector(-1000.0, 0.0, 0.0));
    Tick(1);
    EXPECT_TRUE(Subsystem->GetDebugLocationBoxes().IsEmpty());
    {
        FScopedCVar On(RZ_LocationsCVars::DebugLocationBounds, true);
        Tick(1);
        // Both boxes are the placement plus and minus 50, one per type, without any gen source in
        // the world. The order is compared as well.
        EXPECT_EQ(Subsystem->GetDebugLocationBoxes(),
                  TArray<FBox>({FBox(FVector(950.0, -50.0, -50.0), FVector(1050.0, 50.0, 50.0)), FBox(FVector(-1050.0, -50.0, -50.0), FVector(-950.0, 50.0, 50.0))}));
    }
    Tick(1);
    // Turning the switch off empties the list in the next pass, so stale boxes do not linger.
    EXPECT_TRUE(Subsystem->GetDebugLocationBoxes().IsEmpty());
}
