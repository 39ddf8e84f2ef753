/*
 * Tests how the subsystem divides space into cells, picks the cells near sources, and loads or
 * unloads the elements filed there. Cell and settings checks run without a world; the others build
 * one through the fixture and read the call counts of their test elements. Spawning or destroying
 * a source updates the elements at once. A source that merely moved is noticed when the update
 * timer fires, after two seconds by default, and only if it went at least 1000 units horizontally,
 * so tests pair such moves with Tick(2.0f).
 */
#include "Logging/LogCapture.h"
#include "RZSpatialStreamingLog.h"
#include "RZ_SpatialStreamingDebugDelegates.h"
#include "SpatialLoadingTestSupport.h"
#include "UObject/Package.h"

#include <cmath>
#include <vector>

IMPLEMENT_CLASS(URZTestStreamingElement);

ARZTestStreamingSourceActor::ARZTestStreamingSourceActor()
{
    // The source takes its location from the owner's root component, so without this root it would
    // activate no cells and SetActorLocation would have nothing to move.
    RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
    Source = CreateDefaultSubobject<URZ_SpatialStreamingSourceComponent>(TEXT("Source"));
}
IMPLEMENT_CLASS(ARZTestStreamingSourceActor).Property("Source", &ThisClass::Source, CPF_None);

namespace
{
using FSpatialLoadingTest = FSpatialLoadingFixture;

// Counts messages of the streaming log category whose verbosity and whole text match, including
// case; a message that merely contains the text is not counted.
int32 CountMessages(const FLogCapture& Capture, ELogVerbosity::Type Verbosity, const TCHAR* Text)
{
    int32 Count = 0;
    for (const FCapturedLogMessage& Message : Capture.GetMessages(LogRZSpatialStreaming.GetCategoryName()))
    {
        if (Message.Verbosity == Verbosity && Message.Message.Equals(Text, ESearchCase::CaseSensitive)) ++Count;
    }
    return Count;
}
}

TEST(SpatialLoadingCells, IndicesCoverHalfOpenRangesCentredOnTheirMultiples)
{
    struct FCase
    {
        double Value;
        int64 Index;
    };
    // With 4000-unit cells, cell 0 covers -2000 up to but not including 2000. So 2000 already
    // belongs to cell 1, -2000 still to cell 0, and -2000.1 to cell -1.
    const FCase Cases[] = {{0, 0}, {1999.9, 0}, {2000, 1}, {-2000, 0}, {-2000.1, -1}, {5999, 1}, {6000, 2}, {-6000.5, -2}};
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(RZ_SpatialStreaming::CellIndex(Case.Value, 4000.0), Case.Index) << Case.Value;
    }
    // Nothing outside the numbers overflows.
    EXPECT_EQ(RZ_SpatialStreaming::CellIndex(std::nan(""), 4000.0), 0);
    // Converting a double beyond the range of int64 is undefined in C++, so such values need
    // handling before the conversion. The test asks only that the sign survives.
    EXPECT_GT(RZ_SpatialStreaming::CellIndex(1e300, 4000.0), 0);
    EXPECT_LT(RZ_SpatialStreaming::CellIndex(-1e300, 4000.0), 0);
}

// Equality ignores the grid name but the hash includes it, so equal keys can hash differently. A
// key used to look something up in a grid's map or set must therefore carry that grid's name.
TEST(SpatialLoadingCells, KeysCompareByIndicesAndHashTheGridName)
{
    FRZ_CellKey A;
    A.X = 3;
    A.Y = -2;
    A.GridName = FName(TEXT("Default"));
    FRZ_CellKey B = A;
    B.GridName = FName(TEXT("Other"));
    B.CellSize = 10.0f;
    EXPECT_EQ(A, B);
    EXPECT_NE(GetTypeHash(A), GetTypeHash(B));
    FRZ_CellKey C = A;
    C.Z = 5;
    EXPECT_NE(A, C);
    // Both keys have bIs3D false, so the height of 5 is left out of the hash even though it makes
    // the keys unequal. Setting the flag on C brings it in.
    EXPECT_EQ(GetTypeHash(A), GetTypeHash(C)) << "the height only enters the hash of 3D keys";
    C.bIs3D = true;
    EXPECT_NE(GetTypeHash(A), GetTypeHash(C));
}

TEST_F(FSpatialLoadingTest, DefaultGridActivatesTheCellsWithinRangeOfASource)
{
    MakeWorld();
    const FRZ_StreamingGrid* Grid = Subsystem->FindGrid(FName(TEXT("Default")));
    ASSERT_NE(Grid, nullptr);
    EXPECT_EQ(Grid->Settings.GridMode, ERZ_SpatialStreamingGridType::Grid2D);
    EXPECT_EQ(Grid->Settings.CellSize, 4000.0f);
    EXPECT_EQ(Grid->Settings.MaxRange, 12000.0f);
    EXPECT_EQ(Grid->Settings.DebuggingColor, FColor::Green);
    // The range of 12000 spans three 4000-unit cells each way, so indices -3 to 3 on two axes give
    // 7 * 7 = 49 offsets to search.
    EXPECT_EQ(Grid->Offsets.Num(), 49);

    ASSERT_NE(SpawnSource(FVector::ZeroVector), nullptr);
    // Of the 49 candidates, those with IX * IX + IY * IY below 9 are in range, which makes 25.
    EXPECT_EQ(Grid->ActiveCells.Num(), 25);
    for (int64 IX = -3; IX <= 3; ++IX)
    {
        for (int64 IY = -3; IY <= 3; ++IY)
        {
            FRZ_CellKey Key;
            Key.X = IX;
            Key.Y = IY;
            // Needed for the lookup below: the name is part of the hash, so a key without it could
            // miss an entry with the same indices.
            Key.GridName = FName(TEXT("Default"));
            // The comparison is strict. Cell (3, 0) has its centre exactly 12000 away and stays
            // inactive, while (2, 2), at about 11314, is active.
            const bool bExpected = 4000.0 * std::sqrt(double(IX * IX + IY * IY)) < 12000.0;
            EXPECT_EQ(Grid->ActiveCells.Contains(Key), bExpected) << IX << "," << IY;
        }
    }
}

TEST_F(FSpatialLoadingTest, UpdatesLoadElementsInRangeAndUnloadTheRest)
{
    MakeWorld();
    URZTestStreamingElement* Near = nullptr;
    URZTestStreamingElement* Far = nullptr;
    URZTestStreamingElement* FarLoaded = nullptr;
    const FRZ_StreamingHandle NearHandle = AddElement(FVector(3000, 1000, 0), Near);
    AddElement(FVector(40000, 0, 0), Far);
    AddElement(FVector(0, 40000, 0), FarLoaded, FName(TEXT("Default")), true);
    ASSERT_TRUE(Near && Far && FarLoaded);
    // Registration alone loads and unloads nothing.
    EXPECT_EQ(Near->Loads + FarLoaded->Unloads, 0);
    // 3000 lies in the cell covering 2000 to 6000, whose index is 1. Its centre at 4000 is well
    // within range of a source at the origin.
    EXPECT_EQ(Near->CellKey.X, 1);
    EXPECT_EQ(Near->Handle.Handle, NearHandle.Handle);
    EXPECT_EQ(Subsystem->FindElement(NearHandle), Near);

    ARZTestStreamingSourceActor* Source = SpawnSource(FVector::ZeroVector);
    ASSERT_NE(Source, nullptr);
    // No Tick has run: registering the source in its BeginPlay is enough to cause the update.
    EXPECT_EQ(Near->Loads, 1);
    EXPECT_TRUE(Near->bLoaded);
    EXPECT_EQ(Far->Loads, 0);
    EXPECT_EQ(FarLoaded->Unloads, 1);

    // The source walks over to the far element: the near one goes, the far one comes.
    Source->SetActorLocation(FVector(40000, 0, 0));
    // Two seconds is the default update rate, so this single tick makes the timer fire.
    Tick(2.0f);
    EXPECT_EQ(Near->Unloads, 1);
    EXPECT_EQ(Far->Loads, 1);

    // The source leaving unloads what only it kept.
    World->DestroyActor(Source);
    // Destroying the actor ends play for its source component, which unregisters and thereby
    // updates without waiting for the timer.
    EXPECT_EQ(Far->Unloads, 1);
    EXPECT_TRUE(Subsystem->StreamingSources.IsEmpty());
}

TEST_F(FSpatialLoadingTest, SourceCountsAsMovedOnlyAfterTheUpdateDistanceHorizontally)
{
    MakeWorld();
    URZTestStreamingElement* Edge = nullptr;
    AddElement(FVector(12000, 0, 0), Edge); // centred exactly at the range: not active from the origin
    ARZTestStreamingSourceActor* Source = SpawnSource(FVector::ZeroVector);
    ASSERT_TRUE(Edge && Source);
    EXPECT_EQ(Edge->Loads, 0);

    // From 999 the cell centre would be 11001 away and in range, so a count that stays at zero
    // shows that the move was not accepted.
    Source->SetActorLocation(FVector(999, 0, 0));
    Tick(2.0f);
    EXPECT_EQ(Edge->Loads, 0);
    Source->SetActorLocation(FVector(0, 0, 90000));
    Tick(2.0f);
    EXPECT_EQ(Edge->Loads, 0);
    // Exactly 1000 from the last accepted location is enough to count as moved. The centre at
    // 12000 is then 11000 away, so its cell becomes active.
    Source->SetActorLocation(FVector(1000, 0, 0));
    Tick(1.0f);
    EXPECT_EQ(Edge->Loads, 0) << "updates wait for the timer";
    Tick(1.0f);
    EXPECT_EQ(Edge->Loads, 1);
}

// Each grid has 1000-unit cells and a range of 3000. The layered element at height 1000 is in
// layer 1, while the source is in layer 0, so it stays out despite a horizontal distance of zero.
// The flat grid files everything under Z 0. The volume grid measures height as distance: 2000 is
// in range, and 3000, exactly at the limit, is not.
TEST_F(FSpatialLoadingTest, LayeredGridsSeparateHeightsAndFlatGridsIgnoreThem)
{
    AddGrid(TEXT("Layered"), ERZ_SpatialStreamingGridType::SpatialGrid2D, 1000.0f, 3000.0f);
    AddGrid(TEXT("Flat"), ERZ_SpatialStreamingGridType::Grid2D, 1000.0f, 3000.0f);
    AddGrid(TEXT("Volume"), ERZ_SpatialStreamingGridType::SpatialGrid3D, 1000.0f, 3000.0f);
    MakeWorld();
    URZTestStreamingElement* Layered = nullptr;
    URZTestStreamingElement* Flat = nullptr;
    URZTestStreamingElement* Volume = nullptr;
    URZTestStreamingElement* VolumeHigh = nullptr;
    AddElement(FVector(0, 0, 1000), Layered, FName(TEXT("Layered")));
    AddElement(FVector(0, 0, 1000), Flat, FName(TEXT("Flat")));
    AddElement(FVector(0, 0, 2000), Volume, FName(TEXT("Volume")));
    AddElement(FVector(0, 0, 3000), VolumeHigh, FName(TEXT("Volume")));
    ASSERT_TRUE(Layered && Flat && Volume && VolumeHigh);
    EXPECT_EQ(Flat->CellKey.Z, 0);
    EXPECT_EQ(Subsystem->FindGrid(FName(TEXT("Volume")))->Offsets.Num(), 7 * 7 * 7);

    ASSERT_NE(SpawnSource(FVector::ZeroVector), nullptr);
    EXPECT_FALSE(Layered->bLoaded);
    EXPECT_TRUE(Flat->bLoaded);
    EXPECT_TRUE(Volume->bLoaded);
    EXPECT_FALSE(VolumeHigh->bLoaded);
}

// Loading a streamed actor spawns a new one, whose component registers itself while the load is
// still running. That registration must return the handle being loaded rather than create a second
// element for the same thing.
TEST_F(FSpatialLoadingTest, RespawnDuringALoadKeepsTheHandleBeingLoaded)
{
    MakeWorld();
    URZTestStreamingElement* Element = nullptr;
    const FRZ_StreamingHandle Handle = AddElement(FVector::ZeroVector, Element);
    ASSERT_NE(Element, nullptr);
    int32 CreatorCalls = 0;
    FRZ_StreamingHandle Again;
    Element->OnLoad = [&](URZ_SpatialLoadingSubsystem* InSubsystem)
    {
        Again = InSubsystem->RegisterElement(FName(TEXT("Default")), FTransform(),
                                             [&]() -> URZ_StreamingData*
                                             {
                                                 ++CreatorCalls;
                                                 return NewObject<URZTestStreamingElement>(InSubsystem);
                                             });
    };
    ASSERT_NE(SpawnSource(FVector::ZeroVector), nullptr);
    EXPECT_EQ(Again.Handle, Handle.Handle);
    // The creator is not even called, so no spare element object is made.
    EXPECT_EQ(CreatorCalls, 0);
    EXPECT_EQ(Subsystem->RegisteredElements.Num(), 1);
}

// Unloading a streamed actor destroys it, and its component then unregisters in the middle of the
// unload. If that removed the element, nothing would be left from which to bring the actor back,
// so the request is ignored for an element being unloaded.
TEST_F(FSpatialLoadingTest, UnregisteringAnElementBeingUnloadedLeavesItRegistered)
{
    MakeWorld();
    URZTestStreamingElement* Element = nullptr;
    // Y 50000 falls in cell 13, centred at 52000, far outside the range of the origin. Being
    // registered as loaded, the element is unloaded by the first update.
    const FRZ_StreamingHandle Handle = AddElement(FVector(0, 50000, 0), Element, FName(TEXT("Default")), true);
    ASSERT_NE(Element, nullptr);
    Element->OnUnload = [&](URZ_SpatialLoadingSubsystem* InSubsystem) { InSubsystem->UnregisterElement(Handle); };
    ARZTestStreamingSourceActor* Source = SpawnSource(FVector::ZeroVector);
    ASSERT_NE(Source, nullptr);
    EXPECT_EQ(Element->Unloads, 1);
    EXPECT_EQ(Element->Releases, 0);
    EXPECT_EQ(Subsystem->FindElement(Handle), Element);

    // It can be loaded again later.
    Source->SetActorLocation(FVector(0, 50000, 0));
    Tick(2.0f);
    EXPECT_EQ(Element->Loads, 1);

    // Outside an update, unregistering releases it and empties its cell.
    Subsystem->UnregisterElement(Handle);
    EXPECT_EQ(Element->Releases, 1);
    EXPECT_EQ(Subsystem->FindElement(Handle), nullptr);
    // A cell is removed from the map along with its last handle, so the map does not collect empty
    // cells as elements come and go.
    EXPECT_EQ(Subsystem->FindGrid(FName(TEXT("Default")))->Cells.Num(), 0);
}

TEST_F(FSpatialLoadingTest, OverlappingSourcesLoadASharedElementOnce)
{
    MakeWorld();
    URZTestStreamingElement* Shared = nullptr;
    AddElement(FVector(4000, 0, 0), Shared);
    ARZTestStreamingSourceActor* First = SpawnSource(FVector::ZeroVector);
    ARZTestStreamingSourceActor* Second = SpawnSource(FVector(8000, 0, 0));
    ASSERT_TRUE(Shared && First && Second);
    // The cell centre at 4000 is 4000 from both sources. The second source raises the cell's
    // source count, but the element is already loaded and is not loaded again.
    EXPECT_EQ(Shared->Loads, 1);

    // While one source still covers it, the other leaving changes nothing.
    World->DestroyActor(First);
    // The count of the shared cell drops from two to one here, and the cell stays active until it
    // reaches zero.
    EXPECT_EQ(Shared->Unloads, 0);
    World->DestroyActor(Second);
    EXPECT_EQ(Shared->Unloads, 1);
}

TEST_F(FSpatialLoadingTest, MissingGridNameFallsBackToDefaultWithAnError)
{
    MakeWorld();
    FLogCapture Capture;
    URZTestStreamingElement* Element = nullptr;
    AddElement(FVector::ZeroVector, Element, NAME_None);
    ASSERT_NE(Element, nullptr);
    EXPECT_EQ(Element->CellKey.GridName, FName(TEXT("Default")));
    EXPECT_EQ(CountMessages(Capture, ELogVerbosity::Error, TEXT("Grid name is not set! Defaulting to 'Default'.")), 1);
}

TEST_F(FSpatialLoadingTest, UnknownGridsAndHandlesAreRefusedWithAWarning)
{
    MakeWorld();
    FLogCapture Capture;
    URZTestStreamingElement* Element = nullptr;
    EXPECT_EQ(AddElement(FVector::ZeroVector, Element, FName(TEXT("Nowhere"))).Handle, -1);
    // AddElement clears its output first, so null here means that the creator never ran.
    EXPECT_EQ(Element, nullptr) << "nothing is created for a grid that does not exist";
    EXPECT_EQ(CountMessages(Capture, ELogVerbosity::Warning,
                            TEXT("URZ_SpatialLoadingSubsystem::RegisterElement: Grid Nowhere does not exist; the element is not registered.")),
              1);

    Subsystem->UnregisterElement(FRZ_StreamingHandle(987654));
    EXPECT_EQ(CountMessages(Capture, ELogVerbosity::Warning, TEXT("URZ_SpatialLoadingSubsystem::UnregisterElement: Handle 987654 is not registered.")),
              1);
    Subsystem->UnregisterElement(FRZ_StreamingHandle());
    // Still the two messages from above: unregistering the invalid handle -1 is silently ignored,
    // unlike an unknown handle with a real number.
    EXPECT_EQ(Capture.GetMessages(LogRZSpatialStreaming.GetCategoryName()).Num(), 2);

    // A creator that makes nothing registers nothing.
    EXPECT_EQ(Subsystem->RegisterElement(FName(TEXT("Default")), FTransform(), []() -> URZ_StreamingData* { return nullptr; }).Handle, -1);
    // The null becomes an empty std::function, which would throw when called, so it has to be
    // checked before use.
    EXPECT_EQ(Subsystem->RegisterElement(FName(TEXT("Default")), FTransform(), nullptr).Handle, -1);
    EXPECT_TRUE(Subsystem->RegisteredElements.IsEmpty());
}

TEST_F(FSpatialLoadingTest, GridsWithoutAUsableCellSizeAreNotBuilt)
{
    AddGrid(TEXT("Zero"), ERZ_SpatialStreamingGridType::Grid2D, 0.0f, 1000.0f);
    AddGrid(TEXT("Negative"), ERZ_SpatialStreamingGridType::SpatialGrid3D, -50.0f, 1000.0f);
    // A range of 1000000 over cells of 0.001 means about a billion cells in each direction, far
    // too many offsets to compute and store. A positive cell size alone is therefore not
    // sufficient.
    AddGrid(TEXT("Endless"), ERZ_SpatialStreamingGridType::Grid2D, 0.001f, 1000000.0f);
    AddGrid(TEXT("Fine"), ERZ_SpatialStreamingGridType::Grid2D, 100.0f, 250.0f);
    // Has to exist before MakeWorld, because the warnings are logged while the grids are built.
    FLogCapture Capture;
    MakeWorld();
    EXPECT_EQ(Subsystem->FindGrid(FName(TEXT("Zero"))), nullptr);
    EXPECT_EQ(Subsystem->FindGrid(FName(TEXT("Negative"))), nullptr);
    EXPECT_EQ(Subsystem->FindGrid(FName(TEXT("Endless"))), nullptr);
    ASSERT_NE(Subsystem->FindGrid(FName(TEXT("Fine"))), nullptr);
    // 250 / 100 is 2.5, rounded up to 3 cells each way, which gives 7 * 7 offsets. Rounding down
    // would leave out part of the range.
    EXPECT_EQ(Subsystem->FindGrid(FName(TEXT("Fine")))->Offsets.Num(), 49);
    int32 Warnings = 0;
    for (const FCapturedLogMessage& Message : Capture.GetMessages(LogRZSpatialStreaming.GetCategoryName()))
    {
        if (Message.Verbosity == ELogVerbosity::Warning && Message.Message.Contains(TEXT("it is not built."))) ++Warnings;
    }
    EXPECT_EQ(Warnings, 3);

    URZTestStreamingElement* Element = nullptr;
    EXPECT_EQ(AddElement(FVector::ZeroVector, Element, FName(TEXT("Zero"))).Handle, -1);
}

// The name Default is reserved for the built-in grid, whatever the settings say. For other names
// that occur twice, the later entry wins, hence the cell size of 20.
TEST_F(FSpatialLoadingTest, ConfiguredDefaultGridIsReplacedByTheBuiltInOne)
{
    AddGrid(TEXT("Default"), ERZ_SpatialStreamingGridType::SpatialGrid3D, 10.0f, 10.0f);
    AddGrid(TEXT("Twice"), ERZ_SpatialStreamingGridType::Grid2D, 10.0f, 10.0f);
    AddGrid(TEXT("Twice"), ERZ_SpatialStreamingGridType::Grid2D, 20.0f, 10.0f);
    MakeWorld();
    EXPECT_EQ(Subsystem->FindGrid(FName(TEXT("Default")))->Settings.CellSize, 4000.0f);
    EXPECT_EQ(Subsystem->FindGrid(FName(TEXT("Twice")))->Settings.CellSize, 20.0f);
}

TEST_F(FSpatialLoadingTest, SourceRegisteredTwiceIsWarnedAboutAndKeptOnce)
{
    MakeWorld();
    ARZTestStreamingSourceActor* Source = SpawnSource(FVector::ZeroVector);
    ASSERT_NE(Source, nullptr);
    FLogCapture Capture;
    // Spawning the actor has already registered this component through its BeginPlay, so this is
    // the second registration.
    Subsystem->RegisterStreamingSource(Source->Source);
    EXPECT_EQ(Subsystem->StreamingSources.Num(), 1);
    const FString Expected = FString::Printf(
        TEXT("URZ_SpatialLoadingSubsystem::RegisterStreamingSource: Streaming source %s is already registered."), *Source->Source->GetName());
    EXPECT_EQ(CountMessages(Capture, ELogVerbosity::Warning, *Expected), 1);
    Subsystem->RegisterStreamingSource(nullptr);
    EXPECT_EQ(Subsystem->StreamingSources.Num(), 1);
}

TEST_F(FSpatialLoadingTest, ASourceWithoutAUsableRootActivatesNothing)
{
    MakeWorld();
    URZTestStreamingElement* AtOrigin = nullptr;
    AddElement(FVector::ZeroVector, AtOrigin);
    ARZTestStreamingSourceActor* Source = SpawnSource(FVector(100000, 0, 0));
    ASSERT_TRUE(AtOrigin && Source);
    ASSERT_EQ(Subsystem->SourceStates.Num(), 1);
    EXPECT_TRUE(Subsystem->SourceStates[0].bValid);

    // Its root goes away: the source no longer counts, and its stale location is not used.
    Source->GetRootComponent()->DestroyComponent();
    Tick(2.0f);
    EXPECT_FALSE(Subsystem->SourceStates[0].bValid);
    EXPECT_EQ(Subsystem->FindGrid(FName(TEXT("Default")))->ActiveCells.Num(), 0);
    // The element sits at the origin so that a missing root read as location zero would show up
    // here as a load.
    EXPECT_EQ(AtOrigin->Loads, 0);
}

TEST_F(FSpatialLoadingTest, ElementMovedByItsThingIsFiledUnderItsNewCell)
{
    MakeWorld();
    URZTestStreamingElement* Element = nullptr;
    const FRZ_StreamingHandle Handle = AddElement(FVector::ZeroVector, Element);
    ARZTestStreamingSourceActor* Source = SpawnSource(FVector::ZeroVector);
    ASSERT_TRUE(Element && Source);
    EXPECT_TRUE(Element->bLoaded);

    // A move inside the cell changes nothing.
    Subsystem->OnElementTransformUpdated(Element, FTransform(FVector(1500, 1500, 0)));
    // 1500 is still below the cell's upper edge at 2000, so the element keeps its cell.
    EXPECT_EQ(Element->CellKey.X, 0);

    Subsystem->OnElementTransformUpdated(Element, FTransform(FVector(60000, 0, 0)));
    // 60000 / 4000 is exactly 15, the centre of cell 15.
    EXPECT_EQ(Element->CellKey.X, 15);
    const FRZ_StreamingGrid* Grid = Subsystem->FindGrid(FName(TEXT("Default")));
    // One cell remains because the old one was dropped when its only handle moved away.
    EXPECT_EQ(Grid->Cells.Num(), 1);
    EXPECT_EQ(Grid->Cells.FindChecked(Element->CellKey).Handles, TArray<int32>({Handle.Handle}));
    EXPECT_TRUE(Element->Transform.GetLocation().IsZero()) << "the stored transform stays";

    // The next update finds it outside every active cell.
    Source->SetActorLocation(FVector(0, 1000, 0));
    Tick(2.0f);
    EXPECT_EQ(Element->Unloads, 1);
}

TEST_F(FSpatialLoadingTest, ALoadThatDoesNotTakeIsTriedAgainByTheNextUpdate)
{
    MakeWorld();
    URZTestStreamingElement* Stubborn = nullptr;
    AddElement(FVector::ZeroVector, Stubborn);
    ASSERT_NE(Stubborn, nullptr);
    Stubborn->bRefuseLoad = true;
    ARZTestStreamingSourceActor* Source = SpawnSource(FVector::ZeroVector);
    ASSERT_NE(Source, nullptr);
    // The load was attempted but the element still reports itself unloaded. Each update asks the
    // elements of active cells for their state, so this one is due again.
    EXPECT_EQ(Stubborn->Loads, 1);
    Stubborn->bRefuseLoad = false;
    // The move does not change whether the element is in range; it is there because the timer
    // updates only when a source has moved far enough.
    Source->SetActorLocation(FVector(1000, 0, 0));
    Tick(2.0f);
    EXPECT_EQ(Stubborn->Loads, 2);
    EXPECT_TRUE(Stubborn->bLoaded);
}

// Because numbers are not reused, a handle kept after its element was unregistered can never name
// a later element.
TEST_F(FSpatialLoadingTest, HandlesCountUpAndAreNeverReused)
{
    MakeWorld();
    URZTestStreamingElement* A = nullptr;
    URZTestStreamingElement* B = nullptr;
    const int32 First = AddElement(FVector::ZeroVector, A).Handle;
    Subsystem->UnregisterElement(First);
    const int32 Second = AddElement(FVector::ZeroVector, B).Handle;
    EXPECT_GT(First, 0);
    EXPECT_EQ(Second, First + 1);
}

TEST_F(FSpatialLoadingTest, DebugHooksFireOnlyWhileSomeoneListens)
{
    MakeWorld();
    int32 Updates = 0, Grids = 0, Cells = 0, Done = 0;
    const FDelegateHandle H1 = FRZ_SpatialStreamingDebugDelegates::OnUpdateElements.AddLambda([&](URZ_SpatialLoadingSubsystem*) { ++Updates; });
    const FDelegateHandle H2 = FRZ_SpatialStreamingDebugDelegates::OnGridUpdate.AddLambda([&](const FRZ_StreamingGrid&, int32) { ++Grids; });
    const FDelegateHandle H3 = FRZ_SpatialStreamingDebugDelegates::OnGridCellUpdate.AddLambda(
        [&](const FRZ_StreamingGrid&, int32, const FRZ_CellKey&) { ++Cells; });
    const FDelegateHandle H4 = FRZ_SpatialStreamingDebugDelegates::OnElementsUpdated.AddLambda([&](URZ_SpatialLoadingSubsystem*) { ++Done; });

    // All four hooks are bound, but binding does not raise the listener count, so this update
    // broadcasts nothing.
    Subsystem->UpdateElements();
    EXPECT_EQ(Updates + Grids + Cells + Done, 0);

    ++FRZ_SpatialStreamingDebugDelegates::UpdateListenerCount;
    ASSERT_NE(SpawnSource(FVector::ZeroVector), nullptr);
    Subsystem->UpdateElements(); // nothing moved: the cells in range are still reported
    --FRZ_SpatialStreamingDebugDelegates::UpdateListenerCount;
    // One update comes from the source registering and one from the direct call.
    EXPECT_EQ(Updates, 2);
    EXPECT_EQ(Done, 2);
    EXPECT_EQ(Grids, 2 * Subsystem->GetGrids().Num());
    // The one source has 25 cells of the default grid in range, and they are reported in both
    // updates although nothing moved in the second.
    EXPECT_EQ(Cells, 2 * 25);

    // The delegates are static and outlive this test, while the lambdas refer to its local
    // counters, so they must be unbound before it returns.
    FRZ_SpatialStreamingDebugDelegates::OnUpdateElements.Remove(H1);
    FRZ_SpatialStreamingDebugDelegates::OnGridUpdate.Remove(H2);
    FRZ_SpatialStreamingDebugDelegates::OnGridCellUpdate.Remove(H3);
    FRZ_SpatialStreamingDebugDelegates::OnElementsUpdated.Remove(H4);
}

TEST_F(FSpatialLoadingTest, TimerFollowsTheSettings)
{
    // Set before MakeWorld, since the subsystem reads it when it initializes.
    Config->StartStreamingOnBeginPlay = false;
    MakeWorld();
    EXPECT_FALSE(Subsystem->IsUpdateTimerRunning());
    URZTestStreamingElement* Edge = nullptr;
    AddElement(FVector(12000, 0, 0), Edge);
    ARZTestStreamingSourceActor* Source = SpawnSource(FVector::ZeroVector);
    ASSERT_TRUE(Edge && Source);
    // From here the cell centred at 12000 is only 7000 away and would be loaded by any update, so
    // a zero count proves that none ran.
    Source->SetActorLocation(FVector(5000, 0, 0));
    Tick(10.0f);
    EXPECT_EQ(Edge->Loads, 0) << "without the timer only source changes update";
}

TEST(SpatialStreamingSettings, GridNamesComeFromTheFirstEntryForTheObject)
{
    URZ_SpatialStreamingSettings* Settings = NewObject<URZ_SpatialStreamingSettings>();
    static int32 Run = 0;
    // The counter gives each run its own package name, so repeating the test in one process does
    // not meet the object of an earlier run.
    const FString Name = FString::Printf(TEXT("Producer%d"), ++Run);
    UObject* Producer = NewObject<URZ_SpatialStreamingSettings>(CreatePackage(*(TEXT("/Game/StreamingTest/") + Name)), FName(*Name));
    FRZ_ObjectGridSettings First;
    First.GridObject = Producer;
    First.GridNames = {FName(TEXT("Trees"))};
    // Copies the object reference too, so both entries name the same producer and only their order
    // decides.
    FRZ_ObjectGridSettings Second = First;
    Second.GridNames = {FName(TEXT("Rocks"))};
    Settings->ObjectGrids = {First, Second};

    TArray<FName> Names;
    EXPECT_TRUE(Settings->GetGridNamesForObject(Producer, Names));
    EXPECT_EQ(Names, TArray<FName>({FName(TEXT("Trees"))}));
    // Emptied so that the last check can show that failed lookups write nothing.
    Names.Reset();
    EXPECT_FALSE(Settings->GetGridNamesForObject(Settings, Names));
    EXPECT_FALSE(Settings->GetGridNamesForObject(nullptr, Names));
    EXPECT_TRUE(Names.IsEmpty());

    const URZ_SpatialStreamingSettings* Defaults = GetDefault<URZ_SpatialStreamingSettings>();
    EXPECT_TRUE(Defaults->StartStreamingOnBeginPlay);
    EXPECT_EQ(Defaults->UpdateRate, 2);
    EXPECT_EQ(Defaults->UpdateDistance, 1000.0f);
    EXPECT_EQ(Defaults->GetClass()->ClassConfigName, FName(TEXT("Game")));
}

// The two corrections work differently. Elements in active cells are checked at each update, so
// the near one is reloaded directly. The far one is in no cell that was just left and has no
// pending check, so the sweep over a slice of the registered elements has to find it; with only
// two elements one update is enough.
TEST_F(FSpatialLoadingTest, EveryUpdatePutsRightWhatWasLoadedOrUnloadedBehindItsBack)
{
    MakeWorld();
    URZTestStreamingElement* Near = nullptr;
    URZTestStreamingElement* Far = nullptr;
    AddElement(FVector(1000, 0, 0), Near);
    AddElement(FVector(0, 50000, 0), Far);
    ARZTestStreamingSourceActor* Source = SpawnSource(FVector::ZeroVector);
    ASSERT_TRUE(Near && Far && Source);
    ASSERT_EQ(Near->Loads, 1);
    ASSERT_EQ(Far->Loads, 0);

    // Something else unloads the near element and loads the far one; the cells do not change.
    Near->bLoaded = false;
    Far->bLoaded = true;
    Source->SetActorLocation(FVector(1500, 0, 0));
    Tick(2.0f);
    EXPECT_EQ(Near->Loads, 2) << "the element in an active cell comes back";
    EXPECT_TRUE(Near->bLoaded);
    EXPECT_EQ(Far->Unloads, 1) << "the element outside the active cells goes";
    EXPECT_FALSE(Far->bLoaded);

    // Elements already as they should be are left alone.
    Source->SetActorLocation(FVector(3000, 0, 0));
    Tick(2.0f);
    EXPECT_EQ(Near->Loads, 2);
    EXPECT_EQ(Far->Unloads, 1);
}

// Compares the subsystem's incremental result with a brute-force answer worked out afresh for each
// move. It also fixes the order of unloads, which must follow RegisteredElements even though the
// candidates are gathered from cells and pending checks.
TEST_F(FSpatialLoadingTest, LargeMovesLoadAndUnloadExactlyWhatEveryElementAgainstEverySourceGives)
{
    MakeWorld();
    constexpr double CellSize = 4000.0;
    constexpr double Range = 12000.0;
    // Elements spread over a wide square; some unregistered and others registered after them, so the
    // elements' storage order is not their handle order.
    std::vector<URZTestStreamingElement*> Elements;
    std::vector<FRZ_StreamingHandle> Handles;
    uint32 Seed = 12345;
    auto Coordinate = [&Seed] {
        // The fixed seed gives the same layout in each run. Unsigned overflow wraps by definition;
        // the top 24 bits are scaled to 0 up to 1, then to -60000 up to 60000.
        Seed = Seed * 1664525u + 1013904223u;
        return (double(Seed >> 8) / double(1u << 24)) * 120000.0 - 60000.0;
    };
    auto Add = [&] {
        URZTestStreamingElement* Element = nullptr;
        const double X = Coordinate();
        const double Y = Coordinate();
        Handles.push_back(AddElement(FVector(X, Y, 0.0), Element));
        Elements.push_back(Element);
    };
    for (int32 Index = 0; Index < 1500; ++Index) Add();
    // Removes indices 0, 7 and so on up to 1498, 215 elements in all. Their entries become null
    // rather than being erased, so Elements and Handles keep matching indices.
    for (size_t Index = 0; Index < Elements.size(); Index += 7)
    {
        Subsystem->UnregisterElement(Handles[Index]);
        Elements[Index] = nullptr;
    }
    for (int32 Index = 0; Index < 300; ++Index) Add();

    ARZTestStreamingSourceActor* Still = SpawnSource(FVector(-30000, -30000, 0));
    ARZTestStreamingSourceActor* Moving = SpawnSource(FVector::ZeroVector);
    ASSERT_TRUE(Still && Moving);
    std::vector<int32> UnloadOrder;
    // The hooks are set after both sources have spawned, so the unloads of those first updates are
    // not recorded.
    for (URZTestStreamingElement* Element : Elements)
    {
        if (Element) Element->OnUnload = [&UnloadOrder, Element](URZ_SpatialLoadingSubsystem*) { UnloadOrder.push_back(Element->Handle.Handle); };
    }
    // Range is measured to the centre of the element's cell, not to the element. An element at X
    // 11000 is in the cell centred at 12000, so a source at the origin does not load it although
    // it is nearer than 12000.
    auto InRange = [&](const URZTestStreamingElement* Element) {
        const FVector Location = Element->Transform.GetLocation();
        const FVector Centre(RZ_SpatialStreaming::CellIndex(Location.X, CellSize) * CellSize, RZ_SpatialStreaming::CellIndex(Location.Y, CellSize) * CellSize, 0.0);
        return FVector::Dist2D(Centre, Still->GetActorLocation()) < Range || FVector::Dist2D(Centre, Moving->GetActorLocation()) < Range;
    };

    // Each step is longer than the update distance, so each one is accepted. The third stops 4000
    // from the still source, where the two ranges overlap and shared cells must not be unloaded.
    const FVector Moves[] = {FVector(30000, 0, 0), FVector(-45000, 20000, 0), FVector(-30000, -26000, 0), FVector(59000, 59000, 0), FVector(0, 0, 0)};
    for (const FVector& Target : Moves)
    {
        // The unloads this move must cause, in the order of the registered elements.
        std::vector<int32> ExpectedUnloads;
        std::vector<int32> LoadsBefore(Elements.size(), 0);
        // Comes before the expectations because InRange reads the actors' current locations. The
        // elements keep their old state until the Tick below.
        Moving->SetActorLocation(Target);
        // Walks the map in its storage order, which is the order the unloads are expected in;
        // sorting by handle would give a different list.
        for (const auto& [Handle, Data] : Subsystem->RegisteredElements)
        {
            const URZTestStreamingElement* Element = static_cast<const URZTestStreamingElement*>(Data.Get());
            if (Element->bLoaded && !InRange(Element)) ExpectedUnloads.push_back(Handle);
        }
        for (size_t Index = 0; Index < Elements.size(); ++Index) LoadsBefore[Index] = Elements[Index] ? Elements[Index]->Loads : 0;
        UnloadOrder.clear();
        Tick(2.0f);

        EXPECT_EQ(UnloadOrder, ExpectedUnloads) << "moved to " << Target.X << "," << Target.Y;
        int32 Wrong = 0;
        for (size_t Index = 0; Index < Elements.size(); ++Index)
        {
            const URZTestStreamingElement* Element = Elements[Index];
            if (!Element) continue;
            const bool bExpected = InRange(Element);
            // Loaded at most once per move, and only when it was not loaded before.
            Wrong += (Element->bLoaded != bExpected) || (Element->Loads - LoadsBefore[Index] > 1);
        }
        EXPECT_EQ(Wrong, 0) << "moved to " << Target.X << "," << Target.Y;
    }
    int32 EverLoaded = 0;
    for (const URZTestStreamingElement* Element : Elements) EverLoaded += Element && Element->Loads > 0;
    // Guards against passing for nothing: if the layout or moves hardly touched any elements, the
    // comparisons above would prove little.
    EXPECT_GT(EverLoaded, 100) << "the moves cross many elements";
}

TEST_F(FSpatialLoadingTest, ManyMovesBetweenUpdatesKeepTheNotesBoundedAndStillUnload)
{
    MakeWorld();
    URZTestStreamingElement* Wanderer = nullptr;
    URZTestStreamingElement* Other = nullptr;
    AddElement(FVector::ZeroVector, Wanderer);
    AddElement(FVector(1000, 0, 0), Other);
    ARZTestStreamingSourceActor* Source = SpawnSource(FVector::ZeroVector);
    ASSERT_TRUE(Wanderer && Other && Source);
    ASSERT_TRUE(Wanderer->bLoaded);

    // A thousand cell changes with no update in between; the last one leaves it far away.
    for (int32 Move = 0; Move < 1000; ++Move)
    {
        // Alternates between cells 15 and 0, so each call refiles the element and asks for another
        // unload check.
        Subsystem->OnElementTransformUpdated(Wanderer, FTransform(FVector(Move % 2 == 0 ? 60000.0 : 0.0, 0.0, 0.0)));
    }
    Subsystem->OnElementTransformUpdated(Wanderer, FTransform(FVector(80000, 0, 0)));
    const FRZ_StreamingGrid* Grid = Subsystem->FindGrid(FName(TEXT("Default")));
    // Two elements allow at most 2 * 2 + 1 = 5 notes after 1001 moves. Beyond the limit the grid
    // sets bCheckEveryElement instead, so the unload below is still found.
    EXPECT_LE(Grid->UnloadChecks.Num(), 2 * Subsystem->RegisteredElements.Num() + 1);

    // Called directly, so no source has to move and no timer has to fire.
    Subsystem->UpdateElements();
    EXPECT_EQ(Wanderer->Unloads, 1);
    EXPECT_FALSE(Wanderer->bLoaded);
    EXPECT_TRUE(Other->bLoaded);
    // The unloaded element is looked at once more (an unload may not take), then no longer.
    Subsystem->UpdateElements();
    EXPECT_EQ(Wanderer->Unloads, 1);
    EXPECT_TRUE(Grid->UnloadChecks.IsEmpty());
}
