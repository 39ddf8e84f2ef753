// The locations hook over a playing world of the real location service: registered locations and
// the load state of their content instances streamed around a generation source, the selected
// location's facts and command, the registry notes, the ranges per source and streaming distance,
// and what is left when sources or the service cannot be read.

#include "Capture/RZ_WorldDebugCapture.h"
#include "Capture/RZ_WorldDebugLocationDetails.h"
#include "Components/SceneComponent.h"
#include "Engine/LevelStreamingDynamic.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/IConsoleManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "PCGPoint.h"
#include "RZ_Location.h"
#include "RZ_LocationGenSource.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelAssets.h"
#include "WorldDebugTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <unistd.h>

// A player stand-in that location content streams in around.
class ATwWorldDebugGenSourceActor : public AActor
{
    DECLARE_CLASS(ATwWorldDebugGenSourceActor, AActor)

public:
    // The root carries the spawn transform, and the range tests expect a range's position to equal
    // the actor's location.
    ATwWorldDebugGenSourceActor()
    {
        RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
        Source = CreateDefaultSubobject<URZ_LocationGenSource>(TEXT("GenSource"));
    }
    TObjectPtr<URZ_LocationGenSource> Source;
};
IMPLEMENT_CLASS(ATwWorldDebugGenSourceActor).Property("Source", &ThisClass::Source, CPF_None);

using namespace WorldDebugTest;

namespace
{
// The capture area of these tests, 40 m on a side around the origin. Test positions are picked
// against its edges at 2000 cm, which count as inside.
const FBox2D LocationBounds(FVector2D(-2000.0, -2000.0), FVector2D(2000.0, 2000.0));

// Returns the first note with that label, or null if there is none. The pointer leads into the
// frame's own array, so the frame must outlive it.
const FRZ_WorldDebugFact* FindNote(const FRZ_WorldDebugFrame& Frame, const FString& Label)
{
    for (const FRZ_WorldDebugFact& Fact : Frame.Availability)
    {
        if (Fact.Label == Label) return &Fact;
    }
    return nullptr;
}

// Sets a console variable for the length of a scope.
class FScopedVariable
{
public:
    // An unknown name leaves Variable null and turns both constructor and destructor into no-ops.
    // A test that depends on the setting therefore has to assert on Variable first.
    FScopedVariable(const TCHAR* Name, const TCHAR* Value) : Variable(IConsoleManager::Get().FindConsoleVariable(Name))
    {
        if (!Variable) return;
        // The old value must be read before Set replaces it, since the destructor writes it back.
        Saved = Variable->GetString();
        Variable->Set(Value, ECVF_SetByCode);
    }
    ~FScopedVariable()
    {
        if (Variable) Variable->Set(*Saved, ECVF_SetByCode);
    }
    // A copy would restore the saved value a second time, at the end of its own scope.
    FScopedVariable(const FScopedVariable&) = delete;
    FScopedVariable& operator=(const FScopedVariable&) = delete;
    IConsoleVariable* Variable;
    FString Saved;
};

// A project folder of its own in the temporary folder, holding the empty level "/Game/WDLocations/Camp",
// removed with the fixture.
class FScopedProject
{
public:
    // Previous is taken in the initialiser list, before the body redirects the project folder;
    // read any later it would hold the temporary path.
    FScopedProject() : Previous(FPaths::ProjectDir())
    {
        // The process id keeps test processes that run side by side out of each other's folder.
        // Within one process two instances alive at once would share it.
        Dir = (std::filesystem::temp_directory_path() / ("tw_wdlocations_" + std::to_string(::getpid()))).string().c_str();
        FPaths::SetProjectDir(Dir + TEXT("/"));
        // Written after SetProjectDir, so that the content path resolves inside the temporary
        // folder. A constructor cannot use a fatal assertion, so the result is stored and SetUp
        // checks it.
        bWritten = FFileHelper::SaveStringToFile(TEXT(R"({ "Actors": [] })"), *FPaths::Combine(FPaths::ProjectContentDir(), TEXT("WDLocations/Camp.json")));
    }
    ~FScopedProject()
    {
        FPaths::SetProjectDir(Previous);
        // The overload with an error code reports a failed removal instead of throwing, which in a
        // destructor would end the process.
        std::error_code Ignored;
        std::filesystem::remove_all(std::filesystem::path(*Dir), Ignored);
    }
    FScopedProject(const FScopedProject&) = delete;
    FScopedProject& operator=(const FScopedProject&) = delete;
    FString Previous;
    FString Dir;
    bool bWritten = false;
};

// Gives each test a running game world with the real location service, plus helpers to make types,
// place locations, add sources and capture. Types are kept alive through the root set until
// TearDown releases them.
class FWorldDebugLocationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the world, so the project folder already points at the temporary level when
        // streaming looks for it.
        Project.emplace();
        ASSERT_TRUE(Project->bWritten);
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("WDLocationsMap")));
        ASSERT_NE(World, nullptr);
        // World services exist only after this step: the last plain test of the provider finds
        // none in a world that was created but not initialised.
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        Locations = URZ_LocationsWorldSubsystem::Get(World);
        ASSERT_NE(Locations, nullptr);
    }
    void TearDown() override
    {
        // SetUp may have stopped early at an assertion, so the world can be null here. It goes
        // first, while the types its locations use are still rooted.
        if (World && IsValid(World)) World->DestroyWorld(false);
        World = nullptr;
        for (UObject* Object : Kept) Object->RemoveFromRoot();
        // Collects after the roots are gone, so one test's types do not linger into the next. The
        // project folder is dropped last, when neither world nor types are left to need it.
        CollectGarbage();
        Project.reset();
    }

    // Makes a location type with a 1 m cube as bounds and the temporary level as content. Distance
    // is in centimetres; an empty Display leaves the type without a display name.
    URZ_LocationPrimaryDataAsset* MakeType(const TCHAR* Name, int32 Distance, const TCHAR* Display = TEXT(""))
    {
        // The counter runs on across tests in the process, so names such as Camp_1 and Camp_2 stay
        // distinct. A repeated name in the same package would address the object that already has
        // it.
        static int32 Serial = 0;
        URZ_LocationPrimaryDataAsset* Type = NewObject<URZ_LocationPrimaryDataAsset>(
            GetTransientPackage(), FName(*FString::Printf(TEXT("%s_%d"), Name, ++Serial)));
        // Until a location refers to the type only raw pointers hold it, and those do not protect
        // it from garbage collection. Kept remembers it so that TearDown can undo this.
        Type->AddToRoot();
        Kept.Add(Type);
        Type->LevelBounds = FBox(FVector(-50.0), FVector(50.0));
        Type->StreamingDistance = Distance;
        // The package path matches the Camp.json file that the scoped project writes under its
        // content folder; the two must change together.
        Type->Level = TSoftObjectPtr<UWorld>(FSoftObjectPath(TEXT("/Game/WDLocations/Camp.Camp")));
        Type->DisplayName = FText::FromString(Display);
        return Type;
    }
    URZ_Location* Place(URZ_LocationPrimaryDataAsset* Type, const FVector& Position)
    {
        URZ_Location* Location = Locations->RegisterLocation(Type, FPCGPoint(FTransform(Position), 1.0f, 1));
        // A fatal assertion cannot be used in a function that returns a value, so a failed
        // registration is recorded here and null still goes back to the caller.
        EXPECT_NE(Location, nullptr);
        return Location;
    }
    ATwWorldDebugGenSourceActor* AddSource(const FVector& Position)
    {
        return World->SpawnActor<ATwWorldDebugGenSourceActor>(ATwWorldDebugGenSourceActor::StaticClass(), FTransform(Position));
    }
    // Steps of a thirtieth of a second: the ten frames used by the tests make a third of a second
    // of world time, enough for the small level to load and show.
    void Tick(int32 Frames)
    {
        for (int32 Frame = 0; Frame < Frames; ++Frame) World->Tick(LEVELTICK_All, 1.0f / 30.0f);
    }
    // With no arguments it captures every layer with nothing selected. The area is fixed to
    // LocationBounds, so a test steers what is inside by where it places things.
    FRZ_WorldDebugFrame Capture(const FString& Selected = FString(), uint32 Mask = RZWorldDebug::AllLayersMask)
    {
        FRZ_WorldDebugQuery Query;
        Query.SelectedKey = Selected;
        Query.LayerMask = Mask;
        return FRZ_WorldDebugCapture::Capture(World, LocationBounds, Query);
    }

    // Optional so that SetUp and TearDown decide when the folder switch begins and ends, rather
    // than the fixture's construction and destruction.
    std::optional<FScopedProject> Project;
    FWorldDebugTestClock Clock;
    UWorld* World = nullptr;
    URZ_LocationsWorldSubsystem* Locations = nullptr;
    TArray<UObject*> Kept;
};
}

TEST_F(FWorldDebugLocationsTest, ALocationReadsAbsentPendingAndPresentAsItsContentStreamsIn)
{
    URZ_LocationPrimaryDataAsset* Camp = MakeType(TEXT("Camp"), 1000, TEXT("Camp site"));
    URZ_Location* Near = Place(Camp, FVector(0.0, 0.0, 0.0));
    // With the source added later at X 500, the near location is 500 away and this one 1500, on
    // either side of the 1000 streaming distance.
    URZ_Location* Far = Place(Camp, FVector(2000.0, 0.0, 0.0));
    const FString NearKey = WorldDebugObjectKey(Near);

    const FRZ_WorldDebugFrame Before = Capture();
    const FRZ_WorldDebugEntry* Entry = Before.FindEntry(NearKey);
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->Layer, ERZ_WorldDebugLayer::Locations);
    EXPECT_EQ(Entry->Label, Near->GetLocationName());
    EXPECT_EQ(Entry->ContextName, TEXT("Camp site"));
    EXPECT_EQ(Entry->Position, FVector(0.0, 0.0, 0.0));
    EXPECT_EQ(Entry->State, ERZ_WorldDebugState::Absent) << "no content instance yet";
    EXPECT_FALSE(Entry->bActive);
    EXPECT_EQ(Entry->Location.LocationType, Camp->GetPathName());
    EXPECT_TRUE(Entry->Location.bHasDistance);
    EXPECT_EQ(Entry->Location.LocationDistance, 1000);
    // The sources were looked at and there were none, which is a different answer from not having
    // looked; hence observed is true while no nearest source exists.
    EXPECT_TRUE(Entry->Location.bSourcesObserved);
    EXPECT_FALSE(Entry->Location.bHasNearestSource);
    // Facts and command belong to the selected location, and this capture selects nothing.
    EXPECT_TRUE(Entry->Facts.IsEmpty());
    EXPECT_TRUE(Entry->Command.IsEmpty());

    AddSource(FVector(500.0, 0.0, 0.0));
    // Called directly instead of ticking the world: it creates the streaming instance but leaves
    // its level unloaded, which is the moment that reads as pending. A full tick could already
    // move past it.
    Locations->ProcessGenSources();
    ASSERT_NE(Near->GetStreamingDynamic(), nullptr);
    ASSERT_EQ(Near->GetStreamingDynamic()->GetLoadedLevel(), nullptr);
    const FRZ_WorldDebugFrame Requested = Capture();
    EXPECT_EQ(Requested.FindEntry(NearKey)->State, ERZ_WorldDebugState::Pending);
    EXPECT_EQ(Requested.FindEntry(WorldDebugObjectKey(Far))->State, ERZ_WorldDebugState::Absent) << "beyond the streaming distance";

    Tick(10);
    ASSERT_NE(Near->GetStreamingDynamic()->GetLoadedLevel(), nullptr);
    ASSERT_TRUE(Near->GetStreamingDynamic()->IsLevelVisible());
    const FRZ_WorldDebugFrame Loaded = Capture();
    EXPECT_EQ(Loaded.FindEntry(NearKey)->State, ERZ_WorldDebugState::Present);
    EXPECT_TRUE(Loaded.FindEntry(NearKey)->bActive);

    // Hides the level without unloading it, which separates the two readings: State follows the
    // loaded level, bActive its visibility.
    Near->GetStreamingDynamic()->SetShouldBeVisible(false);
    Tick(10);
    ASSERT_NE(Near->GetStreamingDynamic()->GetLoadedLevel(), nullptr);
    const FRZ_WorldDebugFrame Hidden = Capture();
    EXPECT_EQ(Hidden.FindEntry(NearKey)->State, ERZ_WorldDebugState::Present);
    EXPECT_FALSE(Hidden.FindEntry(NearKey)->bActive) << "loaded but hidden";
}

TEST_F(FWorldDebugLocationsTest, TheSelectedLocationTellsItsLoadStateSourcesAndTeleportCommand)
{
    URZ_LocationPrimaryDataAsset* Camp = MakeType(TEXT("Camp"), 1000, TEXT("Camp site"));
    URZ_Location* Near = Place(Camp, FVector(0.0, 0.0, 25.0));
    // The three sources stand 600, 1000 and 3000 from the location on the XY plane. With a
    // streaming distance of 1000 that makes two in range and the nearest at 600.
    AddSource(FVector(600.0, 0.0, 0.0));
    AddSource(FVector(0.0, -1000.0, 0.0)); // exactly at the streaming distance: in range
    AddSource(FVector(3000.0, 0.0, 0.0));
    Tick(10);
    // The streaming object is tested first in the same expression, so a null one fails the
    // assertion instead of being dereferenced.
    ASSERT_TRUE(Near->GetStreamingDynamic() && Near->GetStreamingDynamic()->GetLoadedLevel());

    // The key is sent in upper case and looked up below in its own case, so selection has to
    // ignore case.
    const FRZ_WorldDebugFrame Frame = Capture(WorldDebugObjectKey(Near).ToUpper());
    const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(WorldDebugObjectKey(Near));
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->Location.LocationSourcesInRange, 2);
    EXPECT_TRUE(Entry->Location.bHasNearestSource);
    EXPECT_DOUBLE_EQ(Entry->Location.LocationNearestSource, 600.0);
    // The whole fact list in its order: general facts, placement details, load facts. "Level
    // asset" appears twice, first as a rule check with "Set", later with the path. Centimetres are
    // shown as metres, so 1000 reads 10 m and 600 reads 6 m.
    const TArray<FString> Expected = {
        TEXT("Loaded|yes"),
        TEXT("Visible|yes"),
        TEXT("Generation|registered location; placement-stage history unavailable"),
        TEXT("World position (cm)|X=0.000 Y=0.000 Z=25.000"),
        TEXT("Location asset|") + Camp->GetPathName(),
        // The placement details: the evidence note, then the rule summary.
        TEXT("Placement evidence|Current rules only\nMaxAmount applies per pass\nDistances: 3D; start preference: XY\nOrigin ring: selected Z\n"
             "Placement history and node overrides unavailable"),
        TEXT("Enabled|Yes"),
        TEXT("Level asset|Set"),
        TEXT("Priority|100 (lower first)"),
        TEXT("Amount|(1/1) registry / pass max"),
        TEXT("Similar min|Off"),
        TEXT("Origin min|Off"),
        TEXT("Start target|Off"),
        TEXT("Slope / max|0.0 / 80.0 deg"),
        TEXT("Z / min|Off"),
        TEXT("Biomes|Any input biome"),
        TEXT("Biome weight|>= 0.1; samples unavailable"),
        TEXT("Bounds overlap|0 current (3D AABB)"),
        TEXT("Node overrides|Not captured"),
        TEXT("Load policy|Distance"),
        TEXT("Sources in range|2"),
        TEXT("Nearest source|6 m"),
        TEXT("Load requested|Yes"),
        TEXT("Range observation|Current XY overlap\nLoad history unavailable"),
        TEXT("Level asset|/Game/WDLocations/Camp.Camp"),
        TEXT("Streaming distance|10 m"),
    };
    EXPECT_EQ(FactLines(*Entry), Lines(Expected)) << *FactLines(*Entry);
    EXPECT_EQ(Entry->Command, TEXT("tw.Location.TeleportToLocation"));
    ASSERT_EQ(Entry->Arguments.Num(), 1);
    // The command takes the location by name, and that name is also the entry's label, so the two
    // have to stay equal.
    EXPECT_EQ(Entry->Arguments[0], Entry->Label);
}

TEST_F(FWorldDebugLocationsTest, TheRegistryNotesCountEveryLocationAndTheBoundsEdgeKeepsOne)
{
    URZ_LocationPrimaryDataAsset* Camp = MakeType(TEXT("Camp"), 1000);
    // Sits on a corner of the capture area. The next location is half a centimetre past the X edge
    // and must drop out, which pins the edge as inclusive.
    URZ_Location* Edge = Place(Camp, FVector(2000.0, -2000.0, 0.0));
    URZ_Location* Beyond = Place(Camp, FVector(2000.5, 0.0, 0.0));
    Place(Camp, FVector(-1500.0, 7000.0, 0.0));
    Place(Camp, FVector(100.0, 100.0, 0.0));

    const FRZ_WorldDebugFrame Frame = Capture();
    EXPECT_NE(Frame.FindEntry(WorldDebugObjectKey(Edge)), nullptr);
    EXPECT_EQ(Frame.FindEntry(WorldDebugObjectKey(Beyond)), nullptr);
    EXPECT_EQ(CountOf(Frame, ERZ_WorldDebugLayer::Locations), 2);
    struct FCase
    {
        const TCHAR* Label;
        const TCHAR* Value;
    };
    // The notes cover all four locations, not just the two captured. X runs from -1500 to 2000.5
    // cm, shown as -15 and 20 m; Y runs from -2000 to 7000 cm, shown as -20 and 70 m.
    const FCase Cases[] = {
        {TEXT("Registered locations"), TEXT("4")},
        {TEXT("Inside capture"), TEXT("2")},
        {TEXT("Registry X (m)"), TEXT("-15 .. 20")},
        {TEXT("Registry Y (m)"), TEXT("-20 .. 70")},
    };
    for (const FCase& Case : Cases)
    {
        const FRZ_WorldDebugFact* Note = FindNote(Frame, Case.Label);
        ASSERT_NE(Note, nullptr) << Case.Label;
        EXPECT_EQ(Note->Value, Case.Value) << Case.Label;
    }
}

TEST_F(FWorldDebugLocationsTest, AnEmptyRegistryHasCountsButNoExtent)
{
    const FRZ_WorldDebugFrame Frame = Capture();
    ASSERT_NE(FindNote(Frame, TEXT("Registered locations")), nullptr);
    EXPECT_EQ(FindNote(Frame, TEXT("Registered locations"))->Value, TEXT("0"));
    EXPECT_EQ(FindNote(Frame, TEXT("Inside capture"))->Value, TEXT("0"));
    // Without a location there is no smallest or largest coordinate to show, so the extent is left
    // out rather than printed as zero.
    EXPECT_EQ(FindNote(Frame, TEXT("Registry X (m)")), nullptr);
    // This label is the one used when the service itself cannot be reached; an empty registry is a
    // valid answer and must not look like that.
    EXPECT_EQ(FindNote(Frame, TEXT("Location registry")), nullptr);
}

TEST_F(FWorldDebugLocationsTest, EachSourceHasOneRangePerStreamingDistanceOverlappingTheBounds)
{
    MakeType(TEXT("Unplaced"), 5000); // a type no location uses streams nothing
    URZ_LocationPrimaryDataAsset* Tent = MakeType(TEXT("Tent"), 1000, TEXT("Tent"));
    URZ_LocationPrimaryDataAsset* Well = MakeType(TEXT("Well"), 1000, TEXT("")); // falls back to its object name
    URZ_LocationPrimaryDataAsset* Tower = MakeType(TEXT("Tower"), 3000, TEXT("Tower"));
    URZ_LocationPrimaryDataAsset* Keep = MakeType(TEXT("Keep"), 1000, TEXT("Keep"));
    // Shares the 1000 distance with Tent and Well, yet must not show up in their range:
    // always-loaded content does not depend on a source.
    Keep->AlwaysLoaded = true;
    URZ_LocationPrimaryDataAsset* Zero = MakeType(TEXT("Zero"), 0, TEXT("Zero"));
    // The locations stand 900 m or more away, outside the capture. A type counts as soon as any
    // registered location uses it, wherever that is. Tent is placed twice to show that the summary
    // names a type once.
    Place(Tent, FVector(90000.0, 0.0, 0.0));
    Place(Tent, FVector(91000.0, 0.0, 0.0));
    Place(Well, FVector(92000.0, 0.0, 0.0));
    Place(Tower, FVector(93000.0, 0.0, 0.0));
    Place(Keep, FVector(94000.0, 0.0, 0.0));
    Place(Zero, FVector(95000.0, 0.0, 0.0));
    ATwWorldDebugGenSourceActor* Inside = AddSource(FVector(0.0, 0.0, 0.0));
    ATwWorldDebugGenSourceActor* Touching = AddSource(FVector(3000.0, 0.0, 0.0));  // its 1000 square touches the edge
    ATwWorldDebugGenSourceActor* OnlyWide = AddSource(FVector(0.0, 3000.5, 0.0)); // only its 3000 square reaches in
    ATwWorldDebugGenSourceActor* Outside = AddSource(FVector(9000.0, 0.0, 0.0));

    const FRZ_WorldDebugFrame Frame = Capture();
    struct FCase
    {
        ATwWorldDebugGenSourceActor* Source;
        int32 Distance;
        bool bExpected;
    };
    // Worked against the edge at 2000: Touching reaches 3000 - 1000 = 2000 and counts. OnlyWide
    // reaches 3000.5 - 1000 = 2000.5 and misses, but 3000.5 - 3000 = 0.5 is inside. Outside gets
    // no nearer than 9000 - 3000 = 6000.
    const FCase Cases[] = {
        {Inside, 1000, true},   {Inside, 3000, true},    {Touching, 1000, true}, {Touching, 3000, true},
        {OnlyWide, 1000, false}, {OnlyWide, 3000, true}, {Outside, 1000, false}, {Outside, 3000, false},
    };
    for (const FCase& Case : Cases)
    {
        // A range is identified by the path of its source component plus the distance in
        // centimetres, so one source can own several ranges without a clash.
        const FString Key = Case.Source->Source->GetPathName() + FString::Printf(TEXT(":location-range:%d"), Case.Distance);
        const FRZ_WorldDebugEntry* Range = Frame.FindEntry(Key);
        EXPECT_EQ(Range != nullptr, Case.bExpected) << *Key;
        // An absent range has either met the expectation above or failed it; there is nothing
        // further to compare.
        if (!Range) continue;
        EXPECT_EQ(Range->Layer, ERZ_WorldDebugLayer::LocationSources);
        EXPECT_EQ(Range->Label, Case.Distance == 1000 ? TEXT("Locations / 10 m") : TEXT("Locations / 30 m"));
        EXPECT_EQ(Range->ContextName, Case.Source->GetName());
        EXPECT_EQ(Range->Parent, WorldDebugObjectKey(Case.Source));
        EXPECT_DOUBLE_EQ(Range->Radius, Case.Distance);
        EXPECT_TRUE(Range->Location.bHasDistance);
        EXPECT_EQ(Range->Location.LocationDistance, Case.Distance);
        EXPECT_EQ(Range->Position, Case.Source->GetActorLocation());
        EXPECT_EQ(Range->State, ERZ_WorldDebugState::Present);
        EXPECT_TRUE(Range->bActive);
        // Types that share a distance share one range and are listed by name. Well has no display
        // name, so its object name, with the serial, stands in.
        EXPECT_EQ(Range->ContentSummary, Case.Distance == 1000 ? TEXT("Tent, ") + Well->GetName() : FString(TEXT("Tower")));
        EXPECT_TRUE(Range->Facts.IsEmpty());
    }
    // The table holds five expected ranges. The total also rules out extra ones, such as a range
    // for the unplaced type at 5000 or for the type with distance 0.
    EXPECT_EQ(CountOf(Frame, ERZ_WorldDebugLayer::LocationSources), 5);
}

TEST_F(FWorldDebugLocationsTest, ARangesTypeListIsCutAtSixteenFactsAndItsSummaryAtThreeNames)
{
    struct FCase
    {
        int32 Types;
        const TCHAR* Summary;
        int32 TypeFacts;
        const TCHAR* Omitted;
    };
    // The summary names three types and counts the rest: 17 - 3 gives "+14 types". The fact list
    // holds sixteen, so 17 - 16 leaves one omitted. At three and four types no fact is cut, and
    // the omitted note must be missing.
    const FCase Cases[] = {
        {3, TEXT("T00, T01, T02"), 3, nullptr},
        {4, TEXT("T00, T01, T02 (+1 types)"), 4, nullptr},
        {17, TEXT("T00, T01, T02 (+14 types)"), 16, TEXT("1")},
    };
    ATwWorldDebugGenSourceActor* Source = AddSource(FVector::ZeroVector);
    int32 Distance = 100;
    for (const FCase& Case : Cases)
    {
        // Earlier cases leave their types in the registry. A new distance per case, 101, 102 and
        // 103, gives each its own range, so their counts do not mix.
        ++Distance;
        // Made in reverse so that the sorting shows.
        for (int32 Index = Case.Types - 1; Index >= 0; --Index)
        {
            // Placed about 500 m from the source, so nothing streams in while the type still
            // counts as used.
            Place(MakeType(TEXT("Type"), Distance, *FString::Printf(TEXT("T%02d"), Index)), FVector(50000.0 + Distance, Index * 10.0, 0.0));
        }
        const FString Key = Source->Source->GetPathName() + FString::Printf(TEXT(":location-range:%d"), Distance);
        // Selecting the range by its key is what fills in the facts read below; an unselected
        // range has none.
        const FRZ_WorldDebugFrame Frame = Capture(Key);
        const FRZ_WorldDebugEntry* Range = Frame.FindEntry(Key);
        ASSERT_NE(Range, nullptr) << Case.Types;
        EXPECT_EQ(Range->ContentSummary, Case.Summary) << Case.Types;
        int32 TypeFacts = 0;
        TArray<FString> Paths;
        const FRZ_WorldDebugFact* Omitted = nullptr;
        for (const FRZ_WorldDebugFact& Fact : Range->Facts)
        {
            if (Fact.Label == TEXT("Location type"))
            {
                ++TypeFacts;
                Paths.Add(Fact.Value);
            }
            if (Fact.Label == TEXT("Types omitted")) Omitted = &Fact;
        }
        EXPECT_EQ(TypeFacts, Case.TypeFacts) << Case.Types;
        TArray<FString> Sorted = Paths;
        // Paths are compared as text, so a serial of 10 sorts before a serial of 9. The test sorts
        // a copy the same way and expects the captured order to be unchanged.
        Sorted.Sort([](const FString& A, const FString& B) { return A.Compare(B, ESearchCase::IgnoreCase) < 0; });
        EXPECT_EQ(Paths, Sorted) << "type paths in order ignoring case";
        EXPECT_EQ(Omitted != nullptr, Case.Omitted != nullptr) << Case.Types;
        if (Omitted && Case.Omitted)
        {
            EXPECT_EQ(Omitted->Value, Case.Omitted);
        }
        // Guards the five fixed facts that are read by index next. The type facts follow them, and
        // the meaning of the range closes the list.
        ASSERT_GE(Range->Facts.Num(), 5);
        EXPECT_EQ(Range->Facts[0].Label + TEXT("=") + Range->Facts[0].Value, TEXT("System=RZLocations"));
        EXPECT_EQ(Range->Facts[1].Value, Source->Source->GetPathName());
        // The distances of 101 to 103 cm all round to 1 m, so one text serves each case.
        EXPECT_EQ(Range->Facts[2].Label + TEXT("=") + Range->Facts[2].Value, TEXT("XY threshold=1 m"));
        EXPECT_EQ(Range->Facts[3].Label + TEXT("=") + Range->Facts[3].Value, TEXT("Streaming enabled=Yes"));
        EXPECT_EQ(Range->Facts[4].Label + TEXT("=") + Range->Facts[4].Value, TEXT("Location types=") + FString::FromInt(Case.Types));
        EXPECT_EQ(Range->Facts.Last().Label, TEXT("Range meaning"));
        EXPECT_EQ(Range->Facts.Last().Value,
                  TEXT("Location StreamingDistance\nCurrent source position; XY threshold\nAlways-loaded types excluded\nLoad history unavailable"));
    }
}

TEST_F(FWorldDebugLocationsTest, WithStreamingOffEveryRangeIsAbsentAndInactive)
{
    // The destructor puts the setting back even when a fatal assertion leaves the test early, so
    // later tests find streaming as it was.
    FScopedVariable Off(TEXT("Locations.EnableStreaming"), TEXT("0"));
    ASSERT_NE(Off.Variable, nullptr);
    // A range needs a type that some location uses, so one is placed, far off, just to make the
    // range exist.
    Place(MakeType(TEXT("Camp"), 1000), FVector(90000.0, 0.0, 0.0));
    ATwWorldDebugGenSourceActor* Source = AddSource(FVector::ZeroVector);
    const FString Key = Source->Source->GetPathName() + TEXT(":location-range:1000");
    const FRZ_WorldDebugFrame Frame = Capture(Key);
    const FRZ_WorldDebugEntry* Range = Frame.FindEntry(Key);
    ASSERT_NE(Range, nullptr);
    // The range is still reported, so that it can be seen and selected; only its state says that
    // it has no effect at present.
    EXPECT_EQ(Range->State, ERZ_WorldDebugState::Absent);
    EXPECT_FALSE(Range->bActive);
    EXPECT_NE(FactLines(*Range).Find(TEXT("Streaming enabled|No")), INDEX_NONE) << *FactLines(*Range);
}

TEST_F(FWorldDebugLocationsTest, SourcesThatCannotStreamAreLeftOutOfRangesAndDistances)
{
    // The two sources below stand 100 and 200 away, well within 1000. Were either counted, the
    // numbers of sources and the nearest distance would show it.
    URZ_Location* Camp = Place(MakeType(TEXT("Camp"), 1000), FVector::ZeroVector);
    ATwWorldDebugGenSourceActor* Unregistered = AddSource(FVector(100.0, 0.0, 0.0));
    Unregistered->Source->UnregisterComponent();
    ATwWorldDebugGenSourceActor* RootGone = AddSource(FVector(200.0, 0.0, 0.0));
    RootGone->GetRootComponent()->UnregisterComponent();
    Locations->GenSources.Add(nullptr);
    // Proves that all three entries are still in the service's list, the null one included, so the
    // capture itself has to pass over them.
    ASSERT_EQ(Locations->GenSources.Num(), 3);

    const FRZ_WorldDebugFrame Frame = Capture(WorldDebugObjectKey(Camp));
    EXPECT_EQ(CountOf(Frame, ERZ_WorldDebugLayer::LocationSources), 0);
    const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(WorldDebugObjectKey(Camp));
    ASSERT_NE(Entry, nullptr);
    // The list was read and held nothing usable: a true zero. A location without its type reports
    // false here instead, since there is no distance to measure against.
    EXPECT_TRUE(Entry->Location.bSourcesObserved);
    EXPECT_EQ(Entry->Location.LocationSourcesInRange, 0);
    EXPECT_FALSE(Entry->Location.bHasNearestSource);
    const FString Facts = FactLines(*Entry);
    EXPECT_NE(Facts.Find(TEXT("Sources in range|0")), INDEX_NONE) << *Facts;
    EXPECT_NE(Facts.Find(TEXT("Nearest source|None observed")), INDEX_NONE) << *Facts;
    EXPECT_NE(Facts.Find(TEXT("Load requested|No")), INDEX_NONE) << *Facts;
    EXPECT_NE(Facts.Find(TEXT("Loaded|no")), INDEX_NONE) << *Facts;
}

TEST_F(FWorldDebugLocationsTest, ALocationWithoutItsTypeKeepsItsStateAndFirstFactsOnly)
{
    URZ_LocationPrimaryDataAsset* Type = MakeType(TEXT("Camp"), 1000, TEXT("Camp site"));
    URZ_Location* Camp = Place(Type, FVector(10.0, 20.0, 30.0));
    const FString Label = Camp->GetLocationName();
    // Taken away after registration, so the location stays in the registry with its position and
    // name but has nothing to read rules or distances from.
    Camp->LocationAsset = nullptr;

    const FRZ_WorldDebugFrame Frame = Capture(WorldDebugObjectKey(Camp));
    const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(WorldDebugObjectKey(Camp));
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->State, ERZ_WorldDebugState::Absent);
    EXPECT_TRUE(Entry->ContextName.IsEmpty());
    EXPECT_TRUE(Entry->Location.LocationType.IsEmpty());
    EXPECT_FALSE(Entry->Location.bHasDistance);
    EXPECT_FALSE(Entry->Location.bSourcesObserved);
    // The list ends at the asset fact: placement details and load facts are drawn from the type,
    // so without one they are left out entirely rather than filled with defaults.
    const TArray<FString> Expected = {
        TEXT("Loaded|no"),
        TEXT("Visible|no"),
        TEXT("Generation|registered location; placement-stage history unavailable"),
        TEXT("World position (cm)|X=10.000 Y=20.000 Z=30.000"),
        TEXT("Location asset|None"),
    };
    EXPECT_EQ(FactLines(*Entry), Lines(Expected)) << *FactLines(*Entry);
    EXPECT_EQ(Entry->Command, TEXT("tw.Location.TeleportToLocation"));
    // Put back so that the teardown meets the location as it was registered.
    Camp->LocationAsset = Type;
}

TEST_F(FWorldDebugLocationsTest, RunsOnlyForItsLayersAndEachLayerAlone)
{
    Place(MakeType(TEXT("Camp"), 1000), FVector::ZeroVector);
    AddSource(FVector::ZeroVector);
    struct FCase
    {
        uint32 Mask;
        int32 Locations;
        int32 Ranges;
        bool bNotes;
    };
    const uint32 Sites = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Locations);
    const uint32 Ranges = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::LocationSources);
    // The registry notes go with the Locations layer only; asking for ranges alone brings none.
    // The Campsites row stands for a layer outside this hook's two and must yield nothing at all.
    const FCase Cases[] = {
        {Sites, 1, 0, true}, {Ranges, 0, 1, false}, {Sites | Ranges, 1, 1, true}, {RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Campsites), 0, 0, false}};
    for (const FCase& Case : Cases)
    {
        const FRZ_WorldDebugFrame Frame = Capture(FString(), Case.Mask);
        EXPECT_EQ(CountOf(Frame, ERZ_WorldDebugLayer::Locations), Case.Locations) << Case.Mask;
        EXPECT_EQ(CountOf(Frame, ERZ_WorldDebugLayer::LocationSources), Case.Ranges) << Case.Mask;
        EXPECT_EQ(FindNote(Frame, TEXT("Registered locations")) != nullptr, Case.bNotes) << Case.Mask;
    }
}

TEST(WorldDebugLocationsProvider, AWorldWithoutTheServiceOnlySaysTheRegistryIsUnavailable)
{
    FWorldDebugTestClock Clock;
    // A game world that was never initialised has no world services.
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("WDLocationsBare")));
    ASSERT_NE(World, nullptr);
    // Confirms the premise: without this the checks below could pass or fail for another reason.
    ASSERT_EQ(URZ_LocationsWorldSubsystem::Get(World), nullptr);
    FRZ_WorldDebugQuery Query;
    Query.LayerMask = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Locations) | RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::LocationSources);
    const FRZ_WorldDebugFrame Frame = FRZ_WorldDebugCapture::Capture(World, LocationBounds, Query);
    // Two layers are asked for, yet the missing service is told once, not once per layer.
    ASSERT_EQ(Frame.Availability.Num(), 1);
    EXPECT_EQ(Frame.Availability[0].Label, TEXT("Location registry"));
    EXPECT_EQ(Frame.Availability[0].Value, TEXT("Unavailable"));
    EXPECT_TRUE(Frame.Entries.IsEmpty());
    World->DestroyWorld(false);
}

namespace
{
// Flattens the drawn rules to one line each so that a whole list compares as text. Kinds as used
// here: 0 origin ring, 1 start, 2 similar location, 3 own bounds, 4 overlapping bounds. Extent is
// half the box size, and coordinates are rounded to whole centimetres.
FString RuleLines(const FRZ_WorldDebugEntry& Entry)
{
    TArray<FString> Texts;
    for (const FRZ_WorldDebugLocationRule& Rule : Entry.Location.LocationRules)
    {
        Texts.Add(FString::Printf(TEXT("%d @(%.0f,%.0f,%.0f) half(%.0f,%.0f) r%.1f %s"), Rule.Kind, Rule.Position.X, Rule.Position.Y, Rule.Position.Z,
                                  Rule.Extent.X, Rule.Extent.Y, Rule.Radius, *Rule.Label));
    }
    return FString::Join(Texts, TEXT("\n"));
}

// Uses the same "label|value" form as the fact lines, which lets a test look for the whole summary
// as one block within them.
FString SummaryLines(const FRZ_WorldDebugEntry& Entry)
{
    TArray<FString> Texts;
    for (const FRZ_WorldDebugFact& Fact : Entry.Location.LocationRuleSummary) Texts.Add(Fact.Label + TEXT("|") + Fact.Value);
    return FString::Join(Texts, TEXT("\n"));
}
}

TEST_F(FWorldDebugLocationsTest, TheSelectedLocationsPlacementRulesAreToldAndDrawn)
{
    URZ_LocationPrimaryDataAsset* Ruin = MakeType(TEXT("Ruin"), 1000, TEXT("Ruin"));
    Ruin->MaxAmount = 3;
    Ruin->DistanceToSimilar = 2000.0f;
    Ruin->Priority = 7;
    Ruin->UseMinDistanceFromCenter = true;
    // The selected location will be 300 cm up, so the sphere of 500 around the origin cuts its
    // height in a circle of radius sqrt(500² - 300²) = 400. That is the radius expected for the
    // origin ring.
    Ruin->MinDistanceFromCenter = 500.0f;
    Ruin->UseMinZ = true;
    Ruin->MinZ = 100.0f;
    Ruin->UseTargetDistanceFromStart = true;
    Ruin->TargetDistanceFromStart = 10000.0f;
    Ruin->SlopeTolerance = 45.0f;
    UVoxelFloatMetadata* Meadow = NewObject<UVoxelFloatMetadata>(GetTransientPackage(), FName(TEXT("WDMeadow")));
    Meadow->AddToRoot();
    Kept.Add(Meadow);
    // The null biome is deliberate: it still counts towards "2 allowed" and is listed as "None"
    // among the facts.
    Ruin->Biomes = {Meadow, nullptr};
    URZ_LocationPrimaryDataAsset* Camp = MakeType(TEXT("Camp"), 1000, TEXT("Camp"));

    // Turned 30 degrees off the vertical, 300 cm up.
    URZ_Location* Selected = Locations->RegisterLocation(Ruin, FPCGPoint(FTransform(FRotator(30.0, 0.0, 0.0), FVector(300.0, 400.0, 300.0)), 1.0f, 1));
    ASSERT_NE(Selected, nullptr);
    // 1000 from the selected location, so the label reads 10 m. The next one differs by 1800, 400
    // and 300, about 1868 in 3D, and reads 19 m. Both are under the minimum of 20 m and both are
    // told.
    Place(Ruin, FVector(1300.0, 400.0, 300.0));
    Place(Ruin, FVector(-1500.0, 0.0, 0.0));
    // Another type whose box overlaps the selected one's.
    Place(Camp, FVector(380.0, 400.0, 300.0));
    APawn* Start = World->SpawnActor<ATwWorldDebugTestPawn>(ATwWorldDebugTestPawn::StaticClass(), FTransform(FVector(0.0, 400.0, 0.0)));
    // The tag is how the start is found. On the XY plane it is 300 from the selected location,
    // shown as 3 m; its height does not enter.
    Start->Tags.Add(FName(TEXT("StartPOI")));

    const FRZ_WorldDebugFrame Frame = Capture(WorldDebugObjectKey(Selected));
    const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(WorldDebugObjectKey(Selected));
    ASSERT_NE(Entry, nullptr);
    const FBox Own = Selected->GetLocationBounds();
    // The expected text for the own box is built from these bounds. They are axis-aligned around
    // the tilted box and so larger than the type's own half size of 50.
    ASSERT_TRUE(Own.IsValid);
    // Similar locations come first, then overlaps, the origin ring, the start and the own box. The
    // distance to the origin is sqrt(300² + 400² + 300²), about 583, shown as 6 m.
    EXPECT_EQ(RuleLines(*Entry), Lines({
                                     TEXT("2 @(1300,400,300) half(0,0) r0.0 10 m / min 20 m (3D)"),
                                     TEXT("2 @(-1500,0,0) half(0,0) r0.0 19 m / min 20 m (3D)"),
                                     TEXT("4 @(380,400,300) half(50,50) r0.0 Current overlap"),
                                     TEXT("0 @(0,0,0) half(0,0) r400.0 Origin 6 m / min 5 m (3D)"),
                                     TEXT("1 @(0,400,0) half(0,0) r10000.0 Start 3 m / target 100 m (XY)"),
                                     FString::Printf(TEXT("3 @(%.0f,%.0f,%.0f) half(%.0f,%.0f) r0.0 Placement bounds (AABB)"), Own.GetCenter().X,
                                                     Own.GetCenter().Y, Own.GetCenter().Z, Own.GetExtent().X, Own.GetExtent().Y),
                                 }))
        << *RuleLines(*Entry);
    // Three Ruins are registered against a maximum of three per pass. The tilt of 30 degrees
    // appears as the slope, and the height of 300 over a minimum of 100 as 3 and 1 m.
    EXPECT_EQ(SummaryLines(*Entry), Lines({
                                        TEXT("Enabled|Yes"),
                                        TEXT("Level asset|Set"),
                                        TEXT("Priority|7 (lower first)"),
                                        TEXT("Amount|(3/3) registry / pass max"),
                                        TEXT("Similar min|20 m (3D)"),
                                        TEXT("Origin min|5 m (3D)"),
                                        TEXT("Start target|100 m (XY preference)"),
                                        TEXT("Slope / max|30.0 / 45.0 deg"),
                                        TEXT("Z / min|3 / 1 m"),
                                        TEXT("Biomes|2 allowed; mask unavailable"),
                                        TEXT("Biome weight|>= 0.1; samples unavailable"),
                                        TEXT("Bounds overlap|1 current (3D AABB)"),
                                        TEXT("Node overrides|Not captured"),
                                    }));
    const FString Facts = FactLines(*Entry);
    // Searched for as one joined block, so the start and biome facts must follow one another and
    // be followed directly by the evidence note.
    const FString Details = Lines({
        TEXT("Current StartPOI|") + Start->GetPathName(),
        TEXT("Allowed biome|") + Meadow->GetPathName(),
        TEXT("Allowed biome|None"),
    });
    EXPECT_NE(Facts.Find(Details + TEXT("\nPlacement evidence|")), INDEX_NONE) << *Facts;
    EXPECT_NE(Facts.Find(SummaryLines(*Entry) + TEXT("\nLoad policy|Distance")), INDEX_NONE) << "the summary follows, then the load facts";

    // Only the selected location carries them.
    const FRZ_WorldDebugFrame Unselected = Capture();
    // The same location is in this frame too, but without a selection both the rules to draw and
    // their summary stay empty.
    EXPECT_TRUE(Unselected.FindEntry(WorldDebugObjectKey(Selected))->Location.LocationRules.IsEmpty());
    EXPECT_TRUE(Unselected.FindEntry(WorldDebugObjectKey(Selected))->Location.LocationRuleSummary.IsEmpty());
}

TEST_F(FWorldDebugLocationsTest, PlacementDetailsOfTheEdgeCases)
{
    URZ_LocationPrimaryDataAsset* Tower = MakeType(TEXT("Tower"), 1000);
    // One per pass makes a minimum distance to similar ones pointless, so that rule has to read as
    // off. The second Tower still counts in the registry, which gives "2/1".
    Tower->MaxAmount = 1;
    Tower->UseMinDistanceFromCenter = true;
    Tower->MinDistanceFromCenter = 200.0f;
    Tower->UseTargetDistanceFromStart = true;
    URZ_Location* High = Place(Tower, FVector(0.0, 0.0, 500.0));
    Place(Tower, FVector(60.0, 0.0, 500.0));
    TArray<URZ_Location*> All;
    Locations->GetAllLocations(All);
    // A null in the list has to be skipped, neither counted as similar nor tested for overlap.
    All.Add(nullptr);

    struct FCase
    {
        const TCHAR* Name;
        int32 StartTags;
        const TCHAR* Reference;
    };
    // A target distance needs exactly one start. With none there is nothing to measure from, and
    // with two the reference is ambiguous, so each case gets its own wording and no start rule is
    // drawn.
    const FCase Cases[] = {{TEXT("no start"), 0, TEXT("Start reference|Unavailable")}, {TEXT("two starts"), 2, TEXT("Start reference|Multiple tags")}};
    for (const FCase& Case : Cases)
    {
        TArray<APawn*> Starts;
        for (int32 Index = 0; Index < Case.StartTags; ++Index)
        {
            Starts.Add(World->SpawnActor<ATwWorldDebugTestPawn>());
            Starts.Last()->Tags.Add(FName(TEXT("StartPOI")));
        }
        FRZ_WorldDebugEntry Entry;
        Entry.Position = High->GetWorldPosition();
        // Called directly, not through a capture, so that the test can pass its own list and an
        // entry prepared by hand.
        DescribeWorldDebugLocationPlacement(World, *High, All, Entry);
        const FString Summary = SummaryLines(Entry);
        EXPECT_NE(Summary.Find(Case.Reference), INDEX_NONE) << Case.Name << "\n" << *Summary;
        EXPECT_NE(Summary.Find(TEXT("Similar min|Off")), INDEX_NONE) << Case.Name << ": one per pass, though a distance is set";
        EXPECT_NE(Summary.Find(TEXT("Amount|(2/1) registry / pass max")), INDEX_NONE) << Case.Name;
        // Higher than the minimum distance: the ring at its height has no radius. No start rule, no similar rules.
        EXPECT_NE(RuleLines(Entry).Find(TEXT("0 @(0,0,0) half(0,0) r0.0 Origin 5 m / min 2 m (3D)")), INDEX_NONE) << Case.Name << "\n" << *RuleLines(Entry);
        for (const FRZ_WorldDebugLocationRule& Rule : Entry.Location.LocationRules) EXPECT_TRUE(Rule.Kind != 1 && Rule.Kind != 2) << Case.Name;
        EXPECT_EQ(FactLines(Entry).Find(TEXT("Current StartPOI")), INDEX_NONE);
        // The tagged pawns must be gone before another case runs or the calls after the loop look
        // for a start, as they would be counted there.
        for (APawn* Pawn : Starts) Pawn->Destroy();
    }

    // Without valid bounds: similar ones still counted, no boxes drawn.
    Tower->LevelBounds = FBox();
    // The bounds sit on the type, so clearing them affects both Towers at once.
    FRZ_WorldDebugEntry Unbounded;
    DescribeWorldDebugLocationPlacement(World, *High, All, Unbounded);
    EXPECT_NE(SummaryLines(Unbounded).Find(TEXT("Amount|(2/1)")), INDEX_NONE);
    EXPECT_NE(SummaryLines(Unbounded).Find(TEXT("Bounds overlap|Bounds unavailable")), INDEX_NONE);
    // Kinds 3 and 4 are the two boxes; rings and other rules may still be present without bounds.
    for (const FRZ_WorldDebugLocationRule& Rule : Unbounded.Location.LocationRules) EXPECT_LT(Rule.Kind, 3) << *Rule.Label;

    // A full rule list only counts what it cannot hold.
    Tower->LevelBounds = FBox(FVector(-50.0), FVector(50.0));
    FRZ_WorldDebugEntry Full;
    // Filled to the brim with default rules before the call, so each rule the call wants to add
    // finds no room.
    Full.Location.LocationRules.SetNum(65536);
    DescribeWorldDebugLocationPlacement(World, *High, All, Full);
    EXPECT_EQ(Full.Location.LocationRules.Num(), 65536);
    // The Towers are 60 apart with half sizes of 50, so their boxes overlap and give one rule
    // besides the ring and the own box. The similar rule is off and no start is left, so nothing
    // else is counted.
    EXPECT_EQ(Full.Location.LocationRulesOmitted, 3) << "the origin ring, the overlap and the own box";
}
