// The terrain features view over small worlds built in each test: the registered features and
// their producer paths, classification by tag, stamp graph, PCG graph and attach parent, spline
// sampling, box edges, the selected observation's facts, the availability notes, and the three
// terrain tables with their near ends, isolated splines, invalid geometry and unregistered
// components; and the "game.Terrain" hook's condition.

#include "Actors/RZ_CaveHallActor.h"
#include "Capture/RZ_WorldDebugCapture.h"
#include "Components/BoxComponent.h"
#include "Components/SceneComponent.h"
#include "GameWorldTestFixture.h"
#include "Model/RZ_WorldDebugStatDefinitions.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "Providers/RZ_GameWorldDebugProvider.h"
#include "Providers/RZ_WorldDebugTerrainView.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelSplineComponent.h"
#include "VoxelStamp.h"
#include "VoxelStampComponent.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

// A plain actor with a scene root, and a second class to tell rows apart.
class ATwTerrainTestActor : public AActor
{
    DECLARE_CLASS(ATwTerrainTestActor, AActor)

public:
    // The helpers below attach splines and boxes to GetRootComponent(), so the root has to exist
    // as soon as the actor is spawned. The subclass gets it from here too.
    ATwTerrainTestActor() { RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root")); }
};
IMPLEMENT_CLASS(ATwTerrainTestActor);

class ATwTerrainOtherTestActor : public ATwTerrainTestActor
{
    DECLARE_CLASS(ATwTerrainOtherTestActor, ATwTerrainTestActor)

public:
    // Adds nothing to the base but its class path. That is enough to split rows, because a stat
    // row's key ends in the path of the actor's class.
    ATwTerrainOtherTestActor() = default;
};
IMPLEMENT_CLASS(ATwTerrainOtherTestActor);

namespace
{
using L = ERZ_WorldDebugLayer;

// In centimetres, so 100 km each way from the origin. The finite geometry placed by these tests
// lies far inside it, so map bounds drop nothing unless a test passes its own.
const FBox2D Everywhere(FVector2D(-1.0e7, -1.0e7), FVector2D(1.0e7, 1.0e7));
// Also used inverted, to ask for all layers but these three and check that the hook then does
// nothing.
constexpr uint32 TerrainMask = RZWorldDebug::LayerBit(L::Caves) | RZWorldDebug::LayerBit(L::Streams) | RZWorldDebug::LayerBit(L::Paths);

// An asset at a content path, made once per process and kept.
template <typename T>
T* AssetAt(const TCHAR* Package, const TCHAR* Name)
{
    UPackage* Outer = CreatePackage(Package);
    // The lookup comes first, so tests that need the same graph path share one object instead of
    // making a second one under the same name.
    if (T* Found = FindObject<T>(Outer, Name)) return Found;
    T* Made = NewObject<T>(Outer, FName(Name));
    // Rooted, so garbage collection between tests can't remove the asset while a later call still
    // expects to find it.
    Made->AddToRoot();
    return Made;
}

// Matches by object identity, not by name. The result points into Frame.Entries, so the frame must
// outlive it; null means the component produced no entry.
const FRZ_WorldDebugEntry* FindEntry(const FRZ_WorldDebugFrame& Frame, const UObject* Component)
{
    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries)
    {
        if (Entry.Object.Get() == Component) return &Entry;
    }
    return nullptr;
}

// The result points into Frame.Stats and is valid only while that frame lives and its table array
// is unchanged.
const FRZ_WorldDebugStatGroup* FindTable(const FRZ_WorldDebugFrame& Frame, const TCHAR* Id)
{
    for (const FRZ_WorldDebugStatGroup& Table : Frame.Stats)
    {
        if (Table.Id == Id) return &Table;
    }
    return nullptr;
}

FString FactValue(const FRZ_WorldDebugEntry& Entry, const TCHAR* Label)
{
    for (const FRZ_WorldDebugFact& Fact : Entry.Facts)
    {
        if (Fact.Label == Label) return Fact.Value;
    }
    return TEXT("<none>");
}

// Keeps the array order and writes one "Label|Value" line per note, so comparing the whole string
// checks count, order and text at once.
FString Notes(const FRZ_WorldDebugFrame& Frame)
{
    TArray<FString> Texts;
    for (const FRZ_WorldDebugFact& Fact : Frame.Availability) Texts.Add(Fact.Label + TEXT("|") + Fact.Value);
    return FString::Join(Texts, TEXT("\n"));
}

class FTerrainViewTest : public FGameWorldTest
{
protected:
    template <typename T = ATwTerrainTestActor>
    T* SpawnAt(const FVector& Location, std::initializer_list<const TCHAR*> Tags = {})
    {
        T* Actor = World->SpawnActor<T>(T::StaticClass(), Location, FRotator::ZeroRotator);
        // The tags go on after SpawnActor has returned, so code that runs during the spawn doesn't
        // see them. They must be in place before the hook is called.
        for (const TCHAR* Tag : Tags) Actor->Tags.Add(FName(Tag));
        return Actor;
    }

    // Points relative to the actor.
    UVoxelSplineComponent* AddSpline(AActor* Actor, std::vector<FVector> Points, bool bClosed = false, bool bRegister = true)
    {
        UVoxelSplineComponent* Spline = NewObject<UVoxelSplineComponent>(Actor);
        // The relative transform is kept, so the points follow the actor: point (0, 0, 0) on an
        // actor at x = 500 is sampled at (500, 0, 0).
        Spline->AttachToComponent(Actor->GetRootComponent(), FAttachmentTransformRules::KeepRelativeTransform);
        for (const FVector& Point : Points) Spline->SplinePoints.Add(Point);
        Spline->SetClosedLoop(bClosed);
        // Without registration the component still belongs to the actor, but it yields no entry
        // and is counted as Unregistered in the tables.
        if (bRegister) Spline->RegisterComponent();
        return Spline;
    }

    // Extent is the half size before scaling. An extent of 10 with a scale of 2 reaches 20 to each
    // side, and a negative scale makes a mirrored box.
    UBoxComponent* AddBox(AActor* Actor, const FVector& Extent, const FVector& Scale = FVector::OneVector, bool bRegister = true)
    {
        UBoxComponent* Box = NewObject<UBoxComponent>(Actor);
        Box->AttachToComponent(Actor->GetRootComponent(), FAttachmentTransformRules::KeepRelativeTransform);
        Box->SetBoxExtent(Extent);
        Box->SetRelativeScale3D(Scale);
        if (bRegister) Box->RegisterComponent();
        return Box;
    }

    // Calls the hook directly, without the capture around it. No entry sink is set, so the entries
    // end up in Frame.Entries, where FindEntry looks for them. Selected is a component path plus
    // ":terrain"; left empty, it selects nothing.
    FRZ_WorldDebugFrame Observe(uint32 Mask = TerrainMask, const FString& Selected = FString(), const FBox2D& Bounds = Everywhere)
    {
        FRZ_WorldDebugFrame Frame;
        Frame.Query.LayerMask = Mask;
        Frame.Query.SelectedKey = Selected;
        GameTerrainHook(World, Bounds, Frame);
        return Frame;
    }

    // The view as the statistics capture runs it: an entry sink, every layer asked for.
    FRZ_WorldDebugFrame Tables()
    {
        FRZ_WorldDebugFrame Frame;
        // The sink drops every entry it is given, so tests read the tables in Stats from this
        // frame and not its entries.
        Frame.EntrySink = [](FRZ_WorldDebugEntry&&) {};
        GameTerrainHook(World, Everywhere, Frame);
        return Frame;
    }
};

TEST(WorldDebugTerrainFeatures, TheThreeFeaturesSortByIdAndMatchTheirProducerPathsIgnoringCase)
{
    const TArray<FRZ_WorldDebugTerrainFeature>& Features = GetWorldDebugTerrainFeatureRegistry().GetSorted();
    // A fatal check, because the lines below index three elements.
    ASSERT_EQ(Features.Num(), 3);
    // The order is Caves, Paths, Streams, which differs from the numbers in the table ids: those
    // are 16, 18 and 17.
    EXPECT_EQ(Features[0].Layer, L::Caves);
    EXPECT_EQ(Features[1].Layer, L::Paths);
    EXPECT_EQ(Features[2].Layer, L::Streams);
    // These compare function addresses, so putting another function with the same behaviour into
    // the registry would fail here.
    EXPECT_EQ(Features[0].ProducerMatcher, &IsCavesProducer);
    EXPECT_EQ(Features[1].ActorClassifier, &IsPathsActor);
    EXPECT_EQ(Features[2].ActorClassifier, &IsStreamsActor);

    // Only the lower-case spelling of this asset exists in this process.
    const UObject* LowerPath = AssetAt<UPCGGraph>(TEXT("/game/voxel/twsg_wildlifepath"), TEXT("twsg_wildlifepath"));
    // Shares the package with the wildlife path graph but has another object name. No matcher may
    // accept it, so a match on the package alone is not enough.
    const UObject* SamePackage = AssetAt<UPCGGraph>(TEXT("/game/voxel/twsg_wildlifepath"), TEXT("Other"));
    const UObject* Stream = AssetAt<UPCGGraph>(TEXT("/Game/Voxel/TWSG_StreamSurface"), TEXT("TWSG_StreamSurface"));
    const UObject* Cave = AssetAt<UPCGGraph>(TEXT("/Game/PCG/WorldGraphs/Caves/VVG_BigCaveRoom"), TEXT("VVG_BigCaveRoom"));
    struct FCase
    {
        const UObject* Producer;
        bool bCaves, bPaths, bStreams;
    };
    const FCase Cases[] = {
        {LowerPath, false, true, false},   {SamePackage, false, false, false}, {nullptr, false, false, false},
        {Stream, false, false, true},      {Cave, true, false, false},
    };
    // Each producer goes through all three matchers, so one that accepts a graph of another
    // feature is caught as well. The null producer must give false from all of them.
    for (const FCase& Case : Cases)
    {
        const FString Path = Case.Producer ? Case.Producer->GetPathName() : FString(TEXT("null"));
        EXPECT_EQ(IsCavesProducer(Case.Producer), Case.bCaves) << *Path;
        EXPECT_EQ(IsPathsProducer(Case.Producer), Case.bPaths) << *Path;
        EXPECT_EQ(IsStreamsProducer(Case.Producer), Case.bStreams) << *Path;
    }
}

TEST_F(FTerrainViewTest, ActorsAreClassifiedByTagStampGraphPCGGraphAndAttachParent)
{
    const FString CaveGraph = TEXT("/Game/PCG/WorldGraphs/Caves/VVSG_Cave.VVSG_Cave");
    const FString StreamGraph = TEXT("/Game/PCG/WorldGraphs/Streams/PCG_Streams.PCG_Streams");
    // The Classification fact holds this fixed text when a tag or the hall class decides, and the
    // graph's object path when a graph decides.
    const FString Explicit = TEXT("Explicit producer classification");

    auto WithStamp = [&](const FVector& At) {
        ATwTerrainTestActor* Actor = SpawnAt(At);
        // The component is attached but not registered. Classification has to find the stamp's
        // graph all the same.
        UVoxelStampComponent* Stamps = NewObject<UVoxelStampComponent>(Actor);
        Stamps->AttachToComponent(Actor->GetRootComponent(), FAttachmentTransformRules::KeepRelativeTransform);
        TSharedPtr<FVoxelHeightGraphStamp> Stamp = MakeShared<FVoxelHeightGraphStamp>();
        Stamp->Graph = AssetAt<UPCGGraph>(TEXT("/Game/PCG/WorldGraphs/Caves/VVSG_Cave"), TEXT("VVSG_Cave"));
        Stamps->SetStamp(Stamp);
        return Actor;
    };
    auto WithGraph = [&](const FVector& At) {
        ATwTerrainTestActor* Actor = SpawnAt(At);
        // Tied to the actor only by its outer, with no registration, and still expected to
        // classify the actor.
        UPCGComponent* PCG = NewObject<UPCGComponent>(Actor);
        PCG->SetGraph(AssetAt<UPCGGraph>(TEXT("/Game/PCG/WorldGraphs/Streams/PCG_Streams"), TEXT("PCG_Streams")));
        return Actor;
    };
    // The child has no tag and no graph, so its layer can come only from the actors above it. The
    // world transform is kept, so it stays at the given location.
    auto AttachedTo = [&](AActor* Parent, const FVector& At) {
        ATwTerrainTestActor* Child = SpawnAt(At);
        Child->AttachToActor(Parent, FAttachmentTransformRules::KeepWorldTransform);
        return Child;
    };

    struct FCase
    {
        const TCHAR* Name;
        AActor* SplineActor;
        L Layer;
        FString Classification;
    };
    // Serves only as a parent. It has no spline itself, so no entry is expected for it.
    ATwTerrainTestActor* StreamsParent = SpawnAt(FVector(0.0, 9000.0, 0.0), {TEXT("WorldDebug.Terrain.Streams")});
    // The one actor with a spline and nothing to classify it. It stays for the whole loop and
    // accounts for the "1 unclassified spline actors" note checked in each round.
    ATwTerrainTestActor* Unclassified = SpawnAt(FVector(0.0, 10000.0, 0.0));
    AddSpline(Unclassified, {FVector::ZeroVector, FVector(100.0, 0.0, 0.0)});
    // The rows with two tags fix the precedence: Paths and Caves both win over Streams, although
    // Streams is the first tag on the actor. The hall classes give Caves without a caves tag, even
    // against a Streams tag. The last row has to climb two attachments before it meets the stamp
    // graph.
    const std::vector<FCase> Cases = {
        {TEXT("caves tag"), SpawnAt(FVector(0.0, 0.0, 0.0), {TEXT("WorldDebug.Terrain.Caves")}), L::Caves, Explicit},
        {TEXT("StepStreams alone"), SpawnAt(FVector(0.0, 1000.0, 0.0), {TEXT("StepStreams")}), L::Streams, Explicit},
        {TEXT("paths and streams tags"), SpawnAt(FVector(0.0, 2000.0, 0.0), {TEXT("WorldDebug.Terrain.Streams"), TEXT("WorldDebug.Terrain.Paths")}),
         L::Paths, Explicit},
        {TEXT("caves and streams tags"), SpawnAt(FVector(0.0, 3000.0, 0.0), {TEXT("WorldDebug.Terrain.Streams"), TEXT("WorldDebug.Terrain.Caves")}),
         L::Caves, Explicit},
        {TEXT("stamp graph"), WithStamp(FVector(0.0, 4000.0, 0.0)), L::Caves, CaveGraph},
        {TEXT("PCG graph"), WithGraph(FVector(0.0, 5000.0, 0.0)), L::Streams, StreamGraph},
        {TEXT("stream hall tagged"), SpawnAt<AARZ_CaveHallActor>(FVector(0.0, 6000.0, 0.0), {TEXT("WorldDebug.Terrain.Streams")}), L::Caves, Explicit},
        {TEXT("stamp hall"), SpawnAt<ARZ_CaveHallActor>(FVector(0.0, 7000.0, 0.0)), L::Caves, Explicit},
        {TEXT("attached to a tagged actor"), AttachedTo(StreamsParent, FVector(0.0, 9100.0, 0.0)), L::Streams, Explicit},
        {TEXT("attached to a stamp actor"), AttachedTo(AttachedTo(WithStamp(FVector(0.0, 8000.0, 0.0)), FVector(0.0, 8100.0, 0.0)),
                                                      FVector(0.0, 8200.0, 0.0)),
         L::Caves, CaveGraph},
    };
    for (const FCase& Case : Cases)
    {
        // Each actor gets its spline only when its turn comes. The actors still waiting without
        // one, some of them unclassified by tag, must not change the unclassified count.
        const UVoxelSplineComponent* Spline = AddSpline(Case.SplineActor, {FVector::ZeroVector, FVector(100.0, 0.0, 0.0)});
        // Only the selected entry carries facts, so the spline has to be selected before its
        // classification can be read. The upper-case key also checks that selection ignores case.
        const FRZ_WorldDebugFrame Frame = Observe(TerrainMask, (Spline->GetPathName() + TEXT(":terrain")).ToUpper());
        const FRZ_WorldDebugEntry* Entry = FindEntry(Frame, Spline);
        ASSERT_NE(Entry, nullptr) << Case.Name;
        EXPECT_EQ(Entry->Layer, Case.Layer) << Case.Name;
        EXPECT_EQ(FactValue(*Entry, TEXT("Classification")), Case.Classification) << Case.Name;
        // Contains and not equality, because other notes can be present: in the first round just a
        // caves spline is classified, so Paths and Streams report that they have none.
        EXPECT_EQ(Notes(Frame).Contains(TEXT("Terrain|1 unclassified spline actors")), true) << Case.Name << "\n" << *Notes(Frame);
    }
}

TEST_F(FTerrainViewTest, SplinesAreSampledEightTimesPerSegmentUpToTwoHundredFiftySixPoints)
{
    struct FCase
    {
        int32 Points;
        bool bClosed;
        int32 Samples;
    };
    // Samples are 8 per segment plus the end point. Two open points have 1 segment and give 9;
    // closing them adds a segment and gives 17, as do three open points. 33 points would give 32 *
    // 8 + 1 = 257 and 40 would give 313, so both stop at 256. A single point has no segment and
    // yields no entry.
    const FCase Cases[] = {{2, false, 9}, {2, true, 17}, {40, false, 256}, {33, false, 256}, {3, false, 17}, {1, false, 0}};
    for (const FCase& Case : Cases)
    {
        ATwTerrainTestActor* Actor = SpawnAt(FVector(500.0, 0.0, 0.0), {TEXT("WorldDebug.Terrain.Paths")});
        std::vector<FVector> Points;
        // Every second point is shifted 50 to the side, so the spline zigzags instead of running
        // straight.
        for (int32 Index = 0; Index < Case.Points; ++Index) Points.push_back(FVector(100.0 * Index, (Index % 2) * 50.0, 0.0));
        const UVoxelSplineComponent* Spline = AddSpline(Actor, Points, Case.bClosed);
        const FRZ_WorldDebugFrame Frame = Observe();
        const FRZ_WorldDebugEntry* Entry = FindEntry(Frame, Spline);
        if (Case.Samples == 0)
        {
            EXPECT_EQ(Entry, nullptr) << Case.Points;
        }
        else
        {
            ASSERT_NE(Entry, nullptr) << Case.Points;
            ASSERT_EQ(Entry->FeaturePath.Num(), Case.Samples) << Case.Points << (Case.bClosed ? " closed" : " open");
            EXPECT_TRUE(Entry->FeaturePath[0].Equals(FVector(500.0, 0.0, 0.0), 1e-3));
            // Holds for the capped cases too: with 40 points the last of the 256 samples must
            // still reach x = 4400. The cap therefore has to spread the samples over the whole
            // spline and not cut off its end. A closed spline comes back to its first point.
            const FVector LastPoint = Case.bClosed ? FVector(500.0, 0.0, 0.0) : Spline->GetWorldLocationAtSplinePoint(Case.Points - 1);
            EXPECT_TRUE(Entry->FeaturePath.Last().Equals(LastPoint, 1e-2)) << Case.Points;
            // The entry sits on the middle sample: index 4 of 9, 8 of 17 or 128 of 256.
            EXPECT_EQ(Entry->Position, Entry->FeaturePath[Case.Samples / 2]);
            EXPECT_TRUE(Entry->bTerrainSpline);
            EXPECT_EQ(Entry->ContentSummary, TEXT("Sampled spline"));
            EXPECT_EQ(Entry->State, ERZ_WorldDebugState::Present);
            EXPECT_EQ(Entry->Label, Actor->GetName());
        }
        // Takes the case's spline out of the world before the next case puts another at the same
        // place.
        Actor->Destroy();
    }
}

TEST_F(FTerrainViewTest, ASelectedSplineHasTwelveFactsAndASelectedBoxNineAndOthersNone)
{
    AARZ_CaveHallActor* Hall = SpawnAt<AARZ_CaveHallActor>(FVector(1000.0, 2000.0, -300.0));
    // Entries come only from registered components, so the hall's own box has to be registered
    // before it can be observed.
    Hall->BoxComponent->RegisterComponent();
    UVoxelSplineComponent* Tunnel = AddSpline(Hall, {FVector::ZeroVector, FVector(300.0, 0.0, 100.0), FVector(300.0, 400.0, 200.0)});
    const FString SplineKey = Tunnel->GetPathName() + TEXT(":terrain");
    const FString BoxKey = Hall->BoxComponent->GetPathName() + TEXT(":terrain");

    // The key is lower-cased here, the counterpart of the upper-cased one in the classification
    // test.
    const FRZ_WorldDebugFrame SplineSelected = Observe(TerrainMask, SplineKey.ToLower());
    const FRZ_WorldDebugEntry* Spline = FindEntry(SplineSelected, Tunnel);
    ASSERT_NE(Spline, nullptr);
    TArray<FString> Texts;
    for (const FRZ_WorldDebugFact& Fact : Spline->Facts) Texts.Add(Fact.Label + TEXT("|") + Fact.Value);
    // The actor's z of -300 plus local heights of 0 to 200 gives -300 to -100 cm, hence -3.0 to
    // -1.0 m. Three open points have 2 segments, so 17 samples. The length is taken from the
    // component and converted from centimetres to metres.
    const TArray<FString> Expected = {
        TEXT("Actor|") + Hall->GetPathName(),
        TEXT("Class|") + AARZ_CaveHallActor::StaticClass()->GetPathName(),
        TEXT("Component|") + Tunnel->GetPathName(),
        TEXT("Classification|Explicit producer classification"),
        TEXT("Geometry|Sampled spline"),
        TEXT("Sample Z|-3.0 to -1.0 m"),
        TEXT("Terrain surface|Not measured"),
        TEXT("Observation|Live component"),
        TEXT("Samples|17"),
        TEXT("Control points|3"),
        TEXT("Topology|Open"),
        TEXT("Length|") + FString::Printf(TEXT("%.1f m"), Tunnel->GetSplineLength() * 0.01),
    };
    // Comparing the joined lines checks the number of facts, their order and their text together.
    EXPECT_EQ(FString::Join(Texts, TEXT("\n")), FString::Join(Expected, TEXT("\n")));
    EXPECT_TRUE(Spline->bDetailsAvailable);
    const FRZ_WorldDebugEntry* UnselectedBox = FindEntry(SplineSelected, Hall->BoxComponent);
    ASSERT_NE(UnselectedBox, nullptr);
    // The box has an entry in the same frame, but facts are filled in for the selected observation
    // alone.
    EXPECT_TRUE(UnselectedBox->Facts.IsEmpty());

    const FRZ_WorldDebugFrame BoxSelected = Observe(TerrainMask, BoxKey);
    const FRZ_WorldDebugEntry* Box = FindEntry(BoxSelected, Hall->BoxComponent);
    ASSERT_NE(Box, nullptr);
    // The box shares the spline's first eight facts, from Actor to Observation. One box fact
    // follows them where the spline has four of its own, which makes 9 against 12.
    ASSERT_EQ(Box->Facts.Num(), 9);
    EXPECT_EQ(Box->Facts[4].Value, TEXT("Box component edges"));
    // The middle of this range is -3 m, the actor's z of -300 cm, and it reaches 50 m to either
    // side.
    EXPECT_EQ(Box->Facts[5].Value, TEXT("-53.0 to 47.0 m"));
    EXPECT_EQ(Box->Facts[8].Label, TEXT("Geometry basis"));
    EXPECT_EQ(Box->Facts[8].Value, TEXT("Transformed corners"));
    EXPECT_FALSE(Box->bTerrainSpline);
    EXPECT_EQ(Box->ContentSummary, TEXT("Box component edges"));
    EXPECT_TRUE(FindEntry(BoxSelected, Tunnel)->Facts.IsEmpty());
}

TEST_F(FTerrainViewTest, TheBoxEdgePathRunsAlongEveryEdgeOfTheTransformedBox)
{
    ATwTerrainTestActor* Actor = SpawnAt(FVector(1000.0, 0.0, 0.0), {TEXT("WorldDebug.Terrain.Caves")});
    // The yaw of 90 degrees turns local (x, y) into (-y, x). The scaled corner (-20, -20, -30)
    // becomes (20, -20, -30), and the actor's x of 1000 moves it to (1020, -20, -30).
    Actor->SetActorRotation(FRotator(0.0, 90.0, 0.0));
    // The x scale of 2 makes the half sizes 20, 20 and 30, so the edges are 40, 40 and 60 long.
    const UBoxComponent* Box = AddBox(Actor, FVector(10.0, 20.0, 30.0), FVector(2.0, 1.0, 1.0));
    const TArray<FVector> Path = MakeTerrainBoxEdgePath(*Box);
    // One unbroken line can't draw a box without going over some edges twice, because three edges
    // meet at each of the 8 corners. At least 3 edges must repeat: 12 + 3 = 15 steps, which need
    // 16 points.
    ASSERT_EQ(Path.Num(), 16);
    // Corner 0 is (-20, -20, -30) scaled locally; a quarter turn maps local X onto world Y.
    EXPECT_TRUE(Path[0].Equals(FVector(1020.0, -20.0, -30.0), 1e-6)) << *Path[0].ToString();
    TSet<FString> Edges;
    for (int32 Index = 0; Index + 1 < Path.Num(); ++Index)
    {
        const FVector A = Path[Index];
        const FVector B = Path[Index + 1];
        const double Length = FVector::Dist(A, B);
        // Just the two edge lengths are accepted. A diagonal across the smallest face would be
        // about 56.6, and a repeated point would give 0.
        EXPECT_TRUE(FMath::IsNearlyEqual(Length, 40.0, 1e-6) || FMath::IsNearlyEqual(Length, 60.0, 1e-6)) << Index << " " << Length;
        // Ordering the two ends by component gives an edge the same text in either direction, so
        // an edge drawn twice is counted once in the set.
        const FVector Lo = A.ComponentMin(B);
        const FVector Hi = A.ComponentMax(B);
        Edges.Add(FString::Printf(TEXT("%.0f,%.0f,%.0f-%.0f,%.0f,%.0f"), Lo.X, Lo.Y, Lo.Z, Hi.X, Hi.Y, Hi.Z));
    }
    // The 15 steps must come down to 12 different edges, so none is left out.
    EXPECT_EQ(Edges.Num(), 12);
}

TEST_F(FTerrainViewTest, ObservationsNeedRegisteredFiniteGeometryInsideTheMapArea)
{
    ATwTerrainTestActor* Actor = SpawnAt(FVector::ZeroVector, {TEXT("WorldDebug.Terrain.Caves")});
    const UVoxelSplineComponent* Inside = AddSpline(Actor, {FVector(0.0, 0.0, 0.0), FVector(100.0, 0.0, 0.0)});
    // Runs from x = -300 to -200 and so meets the map area, which starts at x = -200, in its edge
    // alone.
    const UVoxelSplineComponent* Touching = AddSpline(Actor, {FVector(-300.0, 0.0, 0.0), FVector(-200.0, 0.0, 0.0)});
    const UVoxelSplineComponent* Outside = AddSpline(Actor, {FVector(5000.0, 0.0, 0.0), FVector(6000.0, 0.0, 0.0)});
    // The two flags mean open and not registered. The shape equals that of Inside, so registration
    // is the only reason for it to be missing.
    const UVoxelSplineComponent* Unregistered = AddSpline(Actor, {FVector(0.0, 0.0, 0.0), FVector(100.0, 0.0, 0.0)}, false, false);
    const UVoxelSplineComponent* NotFinite =
        AddSpline(Actor, {FVector(0.0, 0.0, 0.0), FVector(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0)});
    const UBoxComponent* ZeroExtent = AddBox(Actor, FVector(0.0, 50.0, 50.0));
    // Counts twice in the table below: as Scaled, and as Invalid because of the negative y scale.
    const UBoxComponent* Mirrored = AddBox(Actor, FVector(50.0, 50.0, 50.0), FVector(1.0, -1.0, 1.0));
    const UBoxComponent* UnregisteredBox = AddBox(Actor, FVector(50.0, 50.0, 50.0), FVector::OneVector, false);

    const FRZ_WorldDebugFrame Frame = Observe(TerrainMask, FString(), FBox2D(FVector2D(-200.0, -1000.0), FVector2D(1000.0, 1000.0)));
    EXPECT_NE(FindEntry(Frame, Inside), nullptr);
    EXPECT_NE(FindEntry(Frame, Touching), nullptr) << "touching edges overlap";
    EXPECT_EQ(FindEntry(Frame, Outside), nullptr);
    EXPECT_EQ(FindEntry(Frame, Unregistered), nullptr);
    EXPECT_EQ(FindEntry(Frame, NotFinite), nullptr);
    EXPECT_NE(FindEntry(Frame, ZeroExtent), nullptr) << "invalid in the tables, yet drawable";
    EXPECT_NE(FindEntry(Frame, Mirrored), nullptr);
    EXPECT_EQ(FindEntry(Frame, UnregisteredBox), nullptr);

    // The tables are built over the wide bounds, so the spline left out by the map area above is
    // counted here.
    const FRZ_WorldDebugFrame Stats = Tables();
    const FRZ_WorldDebugStatGroup* Caves = FindTable(Stats, TEXT("layer:16"));
    ASSERT_NE(Caves, nullptr);
    // All eight components sit on one actor, so they share source and class and fall into a single
    // row.
    ASSERT_EQ(Caves->Rows.Num(), 1);
    const FRZ_WorldDebugStatRow& Row = Caves->Rows[0];
    EXPECT_EQ(Row.GetCount(TEXT("Splines")), 5);
    EXPECT_EQ(Row.GetCount(TEXT("Boxes")), 3);
    EXPECT_EQ(Row.GetCount(TEXT("Invalid")), 3) << "the NaN spline, the zero extent, the negative scale\n" << *Row.Note;
    // One spline and one box. Neither is among the three invalid ones, so the two counts don't
    // overlap here.
    EXPECT_EQ(Row.GetCount(TEXT("Unregistered")), 2);
    EXPECT_EQ(Row.GetCount(TEXT("Scaled")), 1);
    // Invalid geometry lifts the row to Error; the next test shows that an unregistered component
    // alone stops at Warning.
    EXPECT_EQ(Row.Severity, static_cast<uint8>(ERZ_WorldDebugHealth::Error));
}

TEST_F(FTerrainViewTest, OnlyUnregisteredComponentsRaiseTheUnregisteredFinding)
{
    struct FCase
    {
        bool bRegistered;
        bool bBox;
        int32 Unregistered;
        uint8 Severity;
    };
    const FCase Cases[] = {
        {true, false, 0, static_cast<uint8>(ERZ_WorldDebugHealth::Healthy)},
        {false, false, 1, static_cast<uint8>(ERZ_WorldDebugHealth::Warning)},
        {true, true, 0, static_cast<uint8>(ERZ_WorldDebugHealth::Healthy)},
        {false, true, 1, static_cast<uint8>(ERZ_WorldDebugHealth::Warning)},
    };
    for (const FCase& Case : Cases)
    {
        ATwTerrainTestActor* Actor = SpawnAt(FVector::ZeroVector, {TEXT("WorldDebug.Terrain.Caves")});
        if (Case.bBox)
        {
            AddBox(Actor, FVector(50.0, 50.0, 50.0), FVector::OneVector, Case.bRegistered);
        }
        else
        {
            AddSpline(Actor, {FVector::ZeroVector, FVector(100.0, 0.0, 0.0)}, false, Case.bRegistered);
        }
        // The table is collected afresh for each case, from a world that holds one terrain
        // component.
        const FRZ_WorldDebugFrame Stats = Tables();
        const FRZ_WorldDebugStatGroup* Caves = FindTable(Stats, TEXT("layer:16"));
        ASSERT_NE(Caves, nullptr);
        ASSERT_EQ(Caves->Rows.Num(), 1);
        const FRZ_WorldDebugStatRow& Row = Caves->Rows[0];
        const FString Name = FString::Printf(TEXT("%s %s"), Case.bBox ? TEXT("box") : TEXT("spline"), Case.bRegistered ? TEXT("registered") : TEXT("not"));
        EXPECT_EQ(Row.GetCount(TEXT("Unregistered")), Case.Unregistered) << *Name;
        // The expected number of findings equals the unregistered count: none for a registered
        // component, one otherwise.
        EXPECT_EQ(Row.Findings.Num(), Case.Unregistered) << *Name;
        EXPECT_EQ(Row.Severity, Case.Severity) << *Name;
        // A row has a position only if a registered component can supply one.
        EXPECT_EQ(Row.bHasPosition, Case.bRegistered) << *Name;
        // Without this the next case would add to the same row, since source and class are the
        // same, and its counts would be off.
        Actor->Destroy();
    }
}

TEST_F(FTerrainViewTest, TheTerrainTablesCountHallsLengthsPointsAndRowsBySourceAndClass)
{
    ATwTerrainTestActor* Stamped = SpawnAt(FVector(0.0, 0.0, 0.0));
    // Neither attached nor registered this time; being owned by the actor is enough for its graph
    // to classify the splines.
    UVoxelStampComponent* Stamps = NewObject<UVoxelStampComponent>(Stamped);
    TSharedPtr<FVoxelHeightGraphStamp> Stamp = MakeShared<FVoxelHeightGraphStamp>();
    Stamp->Graph = AssetAt<UPCGGraph>(TEXT("/Game/PCG/WorldGraphs/Caves/VVSG_Cave"), TEXT("VVSG_Cave"));
    Stamps->SetStamp(Stamp);
    UVoxelSplineComponent* Tunnel = AddSpline(Stamped, {FVector::ZeroVector, FVector(3000.0, 0.0, 0.0), FVector(3000.0, 4000.0, 0.0)});
    // Closing the loop adds the side from (1000, 1000) back to the start, about 14.14 m, to its
    // two sides of 10 m.
    AddSpline(Stamped, {FVector::ZeroVector, FVector(1000.0, 0.0, 0.0), FVector(1000.0, 1000.0, 0.0)}, true);
    AARZ_CaveHallActor* Hall = SpawnAt<AARZ_CaveHallActor>(FVector(90000.0, 0.0, 0.0));
    Hall->BoxComponent->RegisterComponent();
    ATwTerrainTestActor* Stream = SpawnAt(FVector(0.0, 50000.0, 0.0), {TEXT("StepStreams")});
    AddSpline(Stream, {FVector::ZeroVector, FVector(2000.0, 0.0, 0.0)});
    // Same tag as the stream above but another actor class, so it must get a row of its own.
    ATwTerrainOtherTestActor* OtherStream = SpawnAt<ATwTerrainOtherTestActor>(FVector(0.0, 60000.0, 0.0), {TEXT("StepStreams")});
    AddSpline(OtherStream, {FVector::ZeroVector, FVector(1000.0, 0.0, 0.0)});

    FRZ_WorldDebugFrame Frame;
    Frame.EntrySink = [](FRZ_WorldDebugEntry&&) {};
    // A stale table of the same id is replaced, not kept beside the new one.
    Frame.Stats.Add(FRZ_WorldDebugStatGroup(TEXT("LAYER:17"), TEXT("stale")));
    // Paths is left out on purpose, yet its table is still expected below, with no rows.
    Frame.Query.LayerMask = RZWorldDebug::LayerBit(L::Caves) | RZWorldDebug::LayerBit(L::Streams);
    GameTerrainHook(World, Everywhere, Frame);
    ASSERT_EQ(Frame.Stats.Num(), 3) << "the three tables, whatever the mask";
    // The new table takes the slot of the stale one. Its id was written in capitals, so ids have
    // to match without regard to case.
    EXPECT_EQ(Frame.Stats[0].Label, TEXT("Streams"));

    const FRZ_WorldDebugStatGroup* Caves = FindTable(Frame, TEXT("layer:16"));
    ASSERT_NE(Caves, nullptr);
    ASSERT_EQ(Caves->Rows.Num(), 2);
    const FRZ_WorldDebugStatRow& Graph = Caves->Rows[0];
    const FString CavePath = TEXT("/Game/PCG/WorldGraphs/Caves/VVSG_Cave.VVSG_Cave");
    // The key joins the classification and the class path with a bar. Changing either part starts
    // a new row.
    EXPECT_EQ(Graph.Key, CavePath + TEXT("|") + ATwTerrainTestActor::StaticClass()->GetPathName());
    EXPECT_EQ(Graph.Label, TEXT("VVSG_Cave / ") + ATwTerrainTestActor::StaticClass()->GetName() + TEXT(" (all)"));
    EXPECT_EQ(Graph.GetCount(TEXT("Splines")), 2);
    EXPECT_EQ(Graph.GetCount(TEXT("Closed")), 1);
    // Three control points from each of the two splines.
    EXPECT_EQ(Graph.GetCount(TEXT("Points")), 6);
    EXPECT_EQ(Graph.GetCount(TEXT("OpenEnds")), 2);
    // The tunnel starts exactly where the loop does and still counts as isolated. A closed spline
    // has no open ends, so it neither makes another spline's end near nor counts as isolated
    // itself.
    EXPECT_EQ(Graph.GetCount(TEXT("Isolated")), 1);
    EXPECT_EQ(Graph.GetCount(TEXT("Halls")), 0);
    // 30 m and 40 m of the tunnel, 10 m, 10 m and 14.14 m of the loop.
    EXPECT_NEAR(Graph.GetNumericValue(TEXT("Length")).value_or(-1.0), 70.0 + 20.0 + 14.142136, 1e-3);
    EXPECT_EQ(Graph.FormatValue(TEXT("Length")), TEXT("104.1"));
    // The row leads to the tunnel, the first of its two splines to be added, so selecting the row
    // selects that component.
    EXPECT_EQ(Graph.ObjectPath, Tunnel->GetPathName());
    EXPECT_EQ(Graph.SelectionKey, Tunnel->GetPathName() + TEXT(":terrain"));
    EXPECT_TRUE(Graph.bHasPosition);
    EXPECT_EQ(Graph.Note, TEXT("Aggregated by source and actor class; Splines counts individual components. Classification: ") + CavePath +
                              TEXT("; actor class: ") + ATwTerrainTestActor::StaticClass()->GetPathName());
    const FRZ_WorldDebugStatRow& Halls = Caves->Rows[1];
    EXPECT_EQ(Halls.Label, TEXT("Explicit producer classification / ") + AARZ_CaveHallActor::StaticClass()->GetName() + TEXT(" (all)"));
    EXPECT_EQ(Halls.GetCount(TEXT("Halls")), 1);
    EXPECT_EQ(Halls.GetCount(TEXT("Boxes")), 1);
    EXPECT_EQ(Halls.GetCount(TEXT("Splines")), 0);
    // A row without splines shows a length of zero rather than an empty cell.
    EXPECT_EQ(Halls.FormatValue(TEXT("Length")), TEXT("0.0"));

    const FRZ_WorldDebugStatGroup* Streams = FindTable(Frame, TEXT("layer:17"));
    ASSERT_NE(Streams, nullptr);
    EXPECT_EQ(Streams->Rows.Num(), 2) << "one row per actor class";
    const FRZ_WorldDebugStatGroup* Paths = FindTable(Frame, TEXT("layer:18"));
    ASSERT_NE(Paths, nullptr);
    EXPECT_TRUE(Paths->Rows.IsEmpty());
    EXPECT_TRUE(Frame.Availability.IsEmpty()) << "the statistics capture adds no notes";
}

TEST_F(FTerrainViewTest, OpenEndsWithinHalfAMetreOfAnotherSplineAreNearAndTheRestIsolated)
{
    struct FCase
    {
        const TCHAR* Name;
        std::vector<std::vector<FVector>> Splines;
        int32 NearEnds;
        int32 Isolated;
    };
    // The limit is 50 cm, measured in space: offsets of 30 and 30 give about 42.4 cm and count as
    // near. The ends at 49 and 51 are 2 cm apart but on different sides of a multiple of 50. A
    // spline's own two ends don't make each other near. NearEnds counts ends while Isolated counts
    // splines, so at 60 cm four open ends give 2 isolated splines.
    const std::vector<FCase> Cases = {
        {TEXT("ends 0.4 m apart"), {{FVector(0, 0, 0), FVector(1000, 0, 0)}, {FVector(1040, 0, 0), FVector(2000, 0, 0)}}, 2, 0},
        {TEXT("ends 0.4 m apart in 3D"), {{FVector(0, 0, 0), FVector(1000, 0, 0)}, {FVector(1000, 30, 30), FVector(2000, 0, 0)}}, 2, 0},
        {TEXT("ends 0.6 m apart"), {{FVector(0, 0, 0), FVector(1000, 0, 0)}, {FVector(1060, 0, 0), FVector(2000, 0, 0)}}, 0, 2},
        {TEXT("across a cell border"), {{FVector(0, 0, 0), FVector(49, 0, 0)}, {FVector(51, 0, 0), FVector(2000, 0, 0)}}, 2, 0},
        {TEXT("own ends touching"), {{FVector(0, 0, 0), FVector(1000, 0, 0), FVector(1000, 1000, 0), FVector(0, 10, 0)}}, 0, 1},
        {TEXT("three meeting"), {{FVector(0, 0, 0), FVector(1000, 0, 0)}, {FVector(1000, 0, 0), FVector(1000, 900, 0)}, {FVector(1000, 10, 0), FVector(2000, 0, 0)}},
         3, 0},
    };
    for (const FCase& Case : Cases)
    {
        // The statistics are driven without the hook, so each case starts from an empty table and
        // the classification is filled in by hand.
        FRZ_WorldDebugTerrainStats Stats(StreamsStatGroup());
        FRZ_WorldDebugTerrainClassification Classification;
        Classification.Layer = L::Streams;
        Classification.Classification = TEXT("Explicit producer classification");
        ATwTerrainTestActor* Actor = SpawnAt(FVector::ZeroVector, {TEXT("StepStreams")});
        for (const std::vector<FVector>& Points : Case.Splines) AddSplineTerrainStats(Stats, AddSpline(Actor, Points), Classification);
        FRZ_WorldDebugFrame Frame;
        // Has to come after the last spline is added, because an end can be near one that belongs
        // to a spline added later. It also puts the table into the frame.
        FinishTerrainStatTable(Stats, Frame);
        const FRZ_WorldDebugStatGroup* Table = FindTable(Frame, TEXT("layer:17"));
        ASSERT_NE(Table, nullptr) << Case.Name;
        ASSERT_EQ(Table->Rows.Num(), 1) << Case.Name;
        // Each of these splines is open and brings two ends.
        EXPECT_EQ(Table->Rows[0].GetCount(TEXT("OpenEnds")), 2 * static_cast<int32>(Case.Splines.size())) << Case.Name;
        EXPECT_EQ(Table->Rows[0].GetCount(TEXT("NearEnds")), Case.NearEnds) << Case.Name;
        EXPECT_EQ(Table->Rows[0].GetCount(TEXT("Isolated")), Case.Isolated) << Case.Name;
        Actor->Destroy();
    }
}

TEST_F(FTerrainViewTest, TheFirstFiveInvalidComponentsAreNamedTheSixthAddsTheOmissionLine)
{
    ATwTerrainTestActor* Actor = SpawnAt(FVector::ZeroVector, {TEXT("WorldDebug.Terrain.Paths")});
    FRZ_WorldDebugTerrainStats Stats(PathsStatGroup());
    FRZ_WorldDebugTerrainClassification Classification;
    Classification.Layer = L::Paths;
    Classification.Classification = TEXT("Explicit producer classification");
    TArray<FString> Expected;
    for (int32 Index = 0; Index < 8; ++Index)
    {
        // A single control point has no segment, which makes the spline invalid.
        const UVoxelSplineComponent* Spline = AddSpline(Actor, {FVector(Index, 0.0, 0.0)});
        AddSplineTerrainStats(Stats, Spline, Classification);
        // Expected grows along with the loop: a name for each of the first five components, the
        // omission line at the sixth, and nothing at the seventh and eighth.
        if (Index < 5) Expected.Add(TEXT("Invalid: ") + Actor->GetName() + TEXT(" / ") + Spline->GetName());
        if (Index == 5) Expected.Add(TEXT("More invalid components omitted; Invalid includes all."));
        // Fetched again in each round, after the component was added, so the reference isn't held
        // across a change to the rows.
        const FRZ_WorldDebugStatRow& Row = Stats.Table.Rows[0];
        TArray<FString> Lines;
        Row.Note.ParseIntoArrayLines(Lines, true);
        // The first line of the note describes how the row is aggregated; the names of invalid
        // components start after it.
        Lines.RemoveAt(0);
        EXPECT_EQ(FString::Join(Lines, TEXT("\n")), FString::Join(Expected, TEXT("\n"))) << "after " << Index + 1;
        // The count goes on to 8 while the note stops growing at six lines.
        EXPECT_EQ(Row.GetCount(TEXT("Invalid")), Index + 1);
    }
    EXPECT_EQ(Stats.Table.Rows[0].Severity, static_cast<uint8>(ERZ_WorldDebugHealth::Error));
    // Invalid splines leave no ends behind, so they can't make the end of a valid spline look
    // near.
    EXPECT_TRUE(Stats.Endpoints.IsEmpty());
}

TEST_F(FTerrainViewTest, AvailabilityNotesNameEachAskedLayerWithoutObservations)
{
    ATwTerrainTestActor* Stream = SpawnAt(FVector::ZeroVector, {TEXT("StepStreams")});
    AddSpline(Stream, {FVector::ZeroVector, FVector(100.0, 0.0, 0.0)});

    const FRZ_WorldDebugFrame PathsOnly = Observe(RZWorldDebug::LayerBit(L::Paths));
    // Caves has no observations either, but it wasn't asked for and so gets no note.
    ASSERT_EQ(PathsOnly.Availability.Num(), 1) << *Notes(PathsOnly);
    EXPECT_EQ(PathsOnly.Availability[0].Label, TEXT("Paths"));
    EXPECT_EQ(PathsOnly.Availability[0].Value, TEXT("No classified splines"));
    EXPECT_TRUE(PathsOnly.Entries.IsEmpty()) << "the stream is not on an asked layer";

    const FRZ_WorldDebugFrame All = Observe();
    // The notes follow the features' sorted order. Caves alone mentions boxes, and Streams is
    // absent because its spline was observed.
    EXPECT_EQ(Notes(All), TEXT("Caves|No classified splines or boxes\nPaths|No classified splines"));
    EXPECT_EQ(All.Entries.Num(), 1);

    // A stream outside the map area: still no observation, so still a note.
    const FRZ_WorldDebugFrame Away = Observe(RZWorldDebug::LayerBit(L::Streams), FString(), FBox2D(FVector2D(5000.0, 5000.0), FVector2D(6000.0, 6000.0)));
    EXPECT_EQ(Notes(Away), TEXT("Streams|No classified splines"));
}

TEST_F(FTerrainViewTest, TheHookLeavesTheFrameAloneWithoutATerrainLayerAndRunsInTheCapture)
{
    ATwTerrainTestActor* Stream = SpawnAt(FVector::ZeroVector, {TEXT("StepStreams")});
    const UVoxelSplineComponent* Spline = AddSpline(Stream, {FVector::ZeroVector, FVector(100.0, 0.0, 0.0)});
    // Has a spline but nothing to classify it, so it should show up in the note and not in the
    // tables.
    ATwTerrainTestActor* Loose = SpawnAt(FVector(0.0, 500.0, 0.0));
    AddSpline(Loose, {FVector::ZeroVector, FVector(100.0, 0.0, 0.0)});

    const FRZ_WorldDebugFrame Untouched = Observe(RZWorldDebug::AllLayersMask & ~TerrainMask);
    EXPECT_EQ(Untouched.CaptureContext, nullptr) << "the view did not even take the capture context";
    EXPECT_TRUE(Untouched.Availability.IsEmpty());
    EXPECT_TRUE(Untouched.Entries.IsEmpty());

    // Through the registered hook of the capture, with the statistics.
    FRZ_WorldDebugQuery Query;
    Query.LayerMask = RZWorldDebug::LayerBit(L::Streams);
    Query.bStats = true;
    // The test doesn't call the hook itself here, so this passes only if the hook is registered
    // with the capture. Unlike the fixture's helpers, one frame must hold entries, notes and
    // tables together.
    const FRZ_WorldDebugFrame Frame = FRZ_WorldDebugCapture::Capture(World, Everywhere, Query);
    const FRZ_WorldDebugEntry* Entry = FindEntry(Frame, Spline);
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->Layer, L::Streams);
    bool bUnclassifiedNote = false;
    // The notes are searched rather than compared as a whole, so notes from other parts of the
    // capture don't matter.
    for (const FRZ_WorldDebugFact& Fact : Frame.Availability) bUnclassifiedNote |= Fact.Label == TEXT("Terrain") && Fact.Value == TEXT("1 unclassified spline actors");
    EXPECT_TRUE(bUnclassifiedNote) << *Notes(Frame);
    const FRZ_WorldDebugStatGroup* Streams = FindTable(Frame, TEXT("layer:17"));
    ASSERT_NE(Streams, nullptr);
    ASSERT_EQ(Streams->Rows.Num(), 1);
    // The loose spline is left out of the count, and the one stream has no other spline near its
    // ends.
    EXPECT_EQ(Streams->Rows[0].GetCount(TEXT("Splines")), 1);
    EXPECT_EQ(Streams->Rows[0].GetCount(TEXT("Isolated")), 1);
}

TEST_F(FTerrainViewTest, TheGameProviderBaseIsAbstractAndNeverMadeForAWorld)
{
    EXPECT_TRUE(URZ_GameWorldDebugProvider::StaticClass()->HasAnyClassFlags(CLASS_Abstract));
    for (const URZ_WorldDebugProvider* Provider : GetWorldDebugProviders(World))
    {
        // IsA holds for derived classes too, so a provider made from a subclass of this base would
        // fail here as well.
        EXPECT_FALSE(Provider->IsA(URZ_GameWorldDebugProvider::StaticClass())) << *Provider->GetClass()->GetName();
    }
}
}
