// The detail writers of one observation: box facts, the extender check over the primitive components
// of a PCG volume (whose box is the brush) and the location part's rule shapes and summary lines.

#include "Capture/RZ_WorldDebugDetails.h"
#include "Components/BoxComponent.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Elements/PCGStaticMeshSpawner.h"
#include "PCGVolume.h"
#include "WorldDebugTestSupport.h"

#include <cmath>
#include <limits>

namespace
{
// Checks what the detail writers share: normal severity, shown in the inspector and not retained
// in the summary. The label is streamed so that a failure names the fact in question.
void ExpectDetailFlags(const TArray<FRZ_WorldDebugFact>& Facts)
{
    for (const FRZ_WorldDebugFact& Fact : Facts)
    {
        EXPECT_EQ(Fact.Severity, ERZ_WorldDebugSeverity::Normal) << *Fact.Label;
        EXPECT_TRUE(Fact.bShowInInspector) << *Fact.Label;
        EXPECT_FALSE(Fact.bRetainInSummary) << *Fact.Label;
    }
}
}

TEST(WorldDebugDetails, BoundsFactsDescribeAValidFiniteBoxOnly)
{
    FRZ_WorldDebugEntry Entry;
    // Each axis has other numbers, so a swapped axis or corner shows up. For Y the center is (20.5
    // + 40.25) / 2 = 30.375 and the size 40.25 - 20.5 = 19.75.
    AddWorldDebugBoundsFacts(Entry, TEXT("Brush"), FBox(FVector(-100.0, 20.5, 0.0), FVector(300.0, 40.25, 12.0)), FName(TEXT("pcg.brush.center")),
                             FName(TEXT("pcg.brush.size")));
    EXPECT_EQ(WorldDebugTest::FactLines(Entry), TEXT("Brush min (cm)|X=-100.000 Y=20.500 Z=0.000\n"
                                                     "Brush max (cm)|X=300.000 Y=40.250 Z=12.000\n"
                                                     "Brush center (cm)|X=100.000 Y=30.375 Z=6.000\n"
                                                     "Brush size (cm)|X=400.000 Y=19.750 Z=12.000"));
    ASSERT_EQ(Entry.Facts.Num(), 4);
    // The two ids passed in belong to the center and the size; the min and max facts carry none
    // even when ids are given.
    EXPECT_TRUE(Entry.Facts[0].Id.IsNone());
    EXPECT_TRUE(Entry.Facts[1].Id.IsNone());
    EXPECT_EQ(Entry.Facts[2].Id, FName(TEXT("pcg.brush.center")));
    EXPECT_EQ(Entry.Facts[3].Id, FName(TEXT("pcg.brush.size")));
    ExpectDetailFlags(Entry.Facts);

    // Without ids none is set.
    FRZ_WorldDebugEntry Plain;
    AddWorldDebugBoundsFacts(Plain, TEXT("PCG"), FBox(FVector::ZeroVector, FVector(1.0, 1.0, 1.0)));
    ASSERT_EQ(Plain.Facts.Num(), 4);
    for (const FRZ_WorldDebugFact& Fact : Plain.Facts) EXPECT_TRUE(Fact.Id.IsNone()) << *Fact.Label;

    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const double Inf = std::numeric_limits<double>::infinity();
    FBox NotValid(FVector::ZeroVector, FVector(1.0, 1.0, 1.0));
    // The corners stay finite and ordered, so only the cleared flag can be the reason for refusing
    // this box.
    NotValid.IsValid = 0;
    // One bad component is enough, in the minimum or the maximum and on whichever axis. A refused
    // box must leave the entry without a single fact, not with a partial set.
    const FBox Refused[] = {NotValid, FBox(FVector(NaN, 0.0, 0.0), FVector(1.0, 1.0, 1.0)), FBox(FVector::ZeroVector, FVector(1.0, 1.0, Inf)),
                            FBox(FVector(0.0, -Inf, 0.0), FVector(1.0, 1.0, 1.0)), FBox()};
    for (const FBox& Box : Refused)
    {
        FRZ_WorldDebugEntry None;
        AddWorldDebugBoundsFacts(None, TEXT("PCG"), Box, FName(TEXT("a")), FName(TEXT("b")));
        EXPECT_TRUE(None.Facts.IsEmpty()) << *Box.ToString();
    }
}

// Gives each test a PCG volume at the origin whose brush is a cube from -1000 to 1000 on each
// axis. AddBox puts components on the volume and Check prepares the state that
// CheckWorldDebugBoundsExtender counts in. The facts land in the member Entry, which the state
// only points to, so a test reads the counters from the state and the texts from Entry.
class FWorldDebugExtenderTest : public FWorldDebugWorldTest
{
protected:
    void SetUp() override
    {
        FWorldDebugWorldTest::SetUp();
        Volume = World->SpawnActor<APCGVolume>(APCGVolume::StaticClass(), FTransform(FVector::ZeroVector));
        ASSERT_NE(Volume, nullptr);
        // Read before a test adds components, so the box is that of the untouched volume.
        Brush = Volume->GetBounds();
        ASSERT_TRUE(Brush.IsValid);
        // The positions and extents in the tests are worked out against this cube. A failed ASSERT
        // here keeps the test body from running.
        ASSERT_EQ(Brush, FBox(FVector(-1000.0, -1000.0, -1000.0), FVector(1000.0, 1000.0, 1000.0)));
    }
    // Extent is half the size on each axis: a box at X = 900 with an extent of 100 spans 800 to
    // 1000. The volume is the outer of the new component, and the box comes back registered.
    UBoxComponent* AddBox(const FVector& Location, const FVector& Extent)
    {
        UBoxComponent* Box = NewObject<UBoxComponent>(Volume);
        Box->SetBoxExtent(Extent);
        Box->SetWorldLocation(Location);
        Box->RegisterComponent();
        return Box;
    }
    // Sets the brush flag on the member Entry and returns a state with zeroed work that points to
    // it. Replace Entry before calling this, not after, or the flag is lost; the pointer itself
    // survives an assignment to Entry. One state can serve several components and keeps counting
    // across them.
    FRZ_WorldDebugExtenderCheck Check(bool bBrush)
    {
        Entry.PCG.bPCGBrushBounds = bBrush;
        FRZ_WorldDebugExtenderCheck Result;
        Result.Observation = &Entry;
        Result.BrushBox = Brush;
        return Result;
    }

    APCGVolume* Volume = nullptr;
    FBox Brush;
    FRZ_WorldDebugEntry Entry;
};

TEST_F(FWorldDebugExtenderTest, ComponentsReachingOutsideTheBrushAreExtenders)
{
    struct FCase
    {
        const TCHAR* Name;
        FVector Location;
        FVector Extent;
        bool bExtender;
    };
    // Touching a face is still inside: 900 + 100 = 1000 is no extender, while 950 + 100 = 1050 is.
    // A box without size counts by its position alone, at Z = -1000.5, and an excess of 0.1 on one
    // axis is already enough.
    const FCase Cases[] = {
        {TEXT("well inside"), FVector::ZeroVector, FVector(100.0), false},
        {TEXT("on the +X face"), FVector(900.0, 0.0, 0.0), FVector(100.0), false},
        {TEXT("on the lower corner"), FVector(-900.0, -900.0, -900.0), FVector(100.0), false},
        {TEXT("the whole brush"), FVector::ZeroVector, FVector(1000.0), false},
        {TEXT("past +X"), FVector(950.0, 0.0, 0.0), FVector(100.0), true},
        {TEXT("below -Z"), FVector(0.0, 0.0, -1000.5), FVector(0.0, 0.0, 0.0), true},
        {TEXT("larger than the brush"), FVector::ZeroVector, FVector(1000.0, 1000.0, 1000.1), true},
    };
    for (const FCase& Case : Cases)
    {
        // Starts each case with no facts, since the state from Check writes into this shared
        // entry.
        Entry = FRZ_WorldDebugEntry();
        FRZ_WorldDebugExtenderCheck State = Check(true);
        UBoxComponent* Box = AddBox(Case.Location, Case.Extent);
        CheckWorldDebugBoundsExtender(State, Box);
        EXPECT_EQ(State.Contributors, 1) << Case.Name;
        EXPECT_EQ(State.Excluded, 0) << Case.Name;
        EXPECT_EQ(State.Extenders, Case.bExtender ? 1 : 0) << Case.Name;
        // An extender adds five facts: path, class, registration, min and max. A component inside
        // the brush is counted as a contributor but leaves no text.
        EXPECT_EQ(Entry.Facts.Num(), Case.bExtender ? 5 : 0) << Case.Name;
        Box->UnregisterComponent();
    }

    // The facts of one extender.
    Entry = FRZ_WorldDebugEntry();
    FRZ_WorldDebugExtenderCheck State = Check(true);
    UBoxComponent* Beyond = AddBox(FVector(1000.0, 0.0, 0.0), FVector(50.0, 25.0, 10.0));
    CheckWorldDebugBoundsExtender(State, Beyond);
    // The box around X = 1000 with half sizes 50, 25 and 10 gives 950 to 1050, -25 to 25 and -10
    // to 10. The whole box is described, not just the part beyond the brush.
    EXPECT_EQ(WorldDebugTest::FactLines(Entry), FString::Printf(TEXT("Extender 1|%s\nExtender 1 class|%s\nExtender 1 registered|Yes\n"
                                                                     "Extender 1 min (cm)|X=950.000 Y=-25.000 Z=-10.000\n"
                                                                     "Extender 1 max (cm)|X=1050.000 Y=25.000 Z=10.000"),
                                                                *Beyond->GetPathName(), *UBoxComponent::StaticClass()->GetPathName()));
    ExpectDetailFlags(Entry.Facts);
    for (const FRZ_WorldDebugFact& Fact : Entry.Facts) EXPECT_TRUE(Fact.Id.IsNone()) << *Fact.Label;

    // An unregistered one says so; a primitive without a shape stands at its origin.
    Beyond->UnregisterComponent();
    UPrimitiveComponent* Bare = NewObject<UPrimitiveComponent>(Volume);
    Bare->SetWorldLocation(FVector(0.0, 3000.0, 0.0));
    CheckWorldDebugBoundsExtender(State, Beyond);
    CheckWorldDebugBoundsExtender(State, Bare);
    // The same state goes on counting: Beyond was number 1, is number 2 on its second check, and
    // Bare is number 3. A component checked twice is thus counted twice.
    EXPECT_EQ(State.Extenders, 3);
    ASSERT_EQ(Entry.Facts.Num(), 15);
    // With five facts per extender, index 7 is 5 + 2, the registration of the second one. Indices
    // 13 and 14 are 10 + 3 and 10 + 4, the min and max of the third, which are equal because it
    // has no size.
    EXPECT_EQ(Entry.Facts[7].Label, TEXT("Extender 2 registered"));
    EXPECT_EQ(Entry.Facts[7].Value, TEXT("No"));
    EXPECT_EQ(Entry.Facts[13].Value, TEXT("X=0.000 Y=3000.000 Z=0.000"));
    EXPECT_EQ(Entry.Facts[14].Value, TEXT("X=0.000 Y=3000.000 Z=0.000"));
}

TEST_F(FWorldDebugExtenderTest, GeneratedComponentsAreExcludedAndWithoutABrushNothingExtends)
{
    UInstancedStaticMeshComponent* Generated = NewObject<UInstancedStaticMeshComponent>(Volume);
    // The tag alone marks the component as generated here; it has no mesh and no instances.
    Generated->ComponentTags.Add(UPCGStaticMeshSpawnerSettings::GeneratedComponentTag);
    Generated->SetWorldLocation(FVector(9000.0, 0.0, 0.0));
    Generated->RegisterComponent();
    UBoxComponent* Outside = AddBox(FVector(5000.0, 0.0, 0.0), FVector(100.0));
    UBoxComponent* Inside = AddBox(FVector::ZeroVector, FVector(100.0));

    // The brush flag decides only whether something can extend. The split of the three components
    // into one excluded and two contributors is the same either way.
    for (const bool bBrush : {true, false})
    {
        Entry = FRZ_WorldDebugEntry();
        FRZ_WorldDebugExtenderCheck State = Check(bBrush);
        for (UPrimitiveComponent* Component : {static_cast<UPrimitiveComponent*>(Generated), static_cast<UPrimitiveComponent*>(Outside),
                                               static_cast<UPrimitiveComponent*>(Inside)})
        {
            CheckWorldDebugBoundsExtender(State, Component);
        }
        EXPECT_EQ(State.Excluded, 1) << bBrush;
        EXPECT_EQ(State.Contributors, 2) << bBrush;
        EXPECT_EQ(State.Extenders, bBrush ? 1 : 0) << bBrush;
        EXPECT_EQ(Entry.Facts.Num(), bBrush ? 5 : 0) << bBrush;
        // The generated component is never an extender, however far out it stands.
        EXPECT_EQ(Entry.Facts.IsEmpty() ? FString() : Entry.Facts[0].Value, bBrush ? Outside->GetPathName() : FString()) << bBrush;
    }
}

TEST_F(FWorldDebugExtenderTest, OnlyTheFirstSixteenExtendersAreDescribed)
{
    FRZ_WorldDebugExtenderCheck State = Check(true);
    // The boxes stand at X = 2000, 2100 and so on up to 3600, all beyond the brush, so each of the
    // 17 is an extender.
    for (int32 Index = 0; Index < 17; ++Index) CheckWorldDebugBoundsExtender(State, AddBox(FVector(2000.0 + Index * 100.0, 0.0, 0.0), FVector(10.0)));
    EXPECT_EQ(State.Extenders, 17);
    EXPECT_EQ(State.Contributors, 17);
    // The counters run on to 17 while the texts stop: 16 extenders with 5 facts each make 80.
    ASSERT_EQ(Entry.Facts.Num(), 80);
    EXPECT_EQ(Entry.Facts.Last().Label, TEXT("Extender 16 max (cm)"));
    // The sixteenth box has index 15: 2000 + 15 * 100 = 3500, plus the half size of 10.
    EXPECT_EQ(Entry.Facts.Last().Value, TEXT("X=3510.000 Y=10.000 Z=10.000"));
}

TEST(WorldDebugDetails, LocationRulesStopAtTheLimitAndSummaryLinesDoNot)
{
    FRZ_WorldDebugEntry Entry;
    for (int32 Index = 0; Index < 65536; ++Index)
    {
        // Kind runs through 0 to 4 and X equals the index, so the last rule kept can be told from
        // all the others.
        AddWorldDebugLocationRule(Entry, static_cast<uint8>(Index % 5), FVector(Index, 0.0, 0.0), FVector2D(1.0, 2.0), 3.0, TEXT("Rule"));
    }
    EXPECT_EQ(Entry.Location.LocationRules.Num(), 65536);
    EXPECT_EQ(Entry.Location.LocationRulesOmitted, 0);
    // One rule past the limit. Its X of -1 and its label would show in Last below if it had
    // replaced a kept rule; instead it is dropped and only counted as omitted.
    AddWorldDebugLocationRule(Entry, 1, FVector(-1.0, 0.0, 0.0), FVector2D(0.0, 0.0), 0.0, TEXT("Late"));
    EXPECT_EQ(Entry.Location.LocationRules.Num(), 65536);
    EXPECT_EQ(Entry.Location.LocationRulesOmitted, 1);

    // Taken after the last rule was added, as the reference points into the array and would not
    // survive its growth.
    const FRZ_WorldDebugLocationRule& Last = Entry.Location.LocationRules.Last();
    // 65535 is a multiple of 5, so the expected kind is 0.
    EXPECT_EQ(Last.Kind, 65535 % 5);
    EXPECT_EQ(Last.Position, FVector(65535.0, 0.0, 0.0));
    EXPECT_EQ(Last.Extent, FVector2D(1.0, 2.0));
    EXPECT_EQ(Last.Radius, 3.0);
    EXPECT_EQ(Last.Label, TEXT("Rule"));

    FRZ_WorldDebugEntry Summary;
    FString Label = TEXT("Origin ring");
    AddWorldDebugLocationRule(Summary, 0, FVector(10.0, 20.0, 30.0), FVector2D(4.0, 5.0), 600.0, MoveTemp(Label));
    ASSERT_EQ(Summary.Location.LocationRules.Num(), 1);
    EXPECT_EQ(Summary.Location.LocationRules[0].Label, TEXT("Origin ring"));
    EXPECT_EQ(Summary.Location.LocationRules[0].Radius, 600.0);
    // Goes past the 65536 at which the rules stop, so a shared limit would show up as a shorter
    // list.
    for (int32 Index = 0; Index < 70000; ++Index) AddWorldDebugLocationSummary(Summary, TEXT("Priority"), FString::Printf(TEXT("%d"), Index));
    ASSERT_EQ(Summary.Location.LocationRuleSummary.Num(), 70000);
    EXPECT_EQ(Summary.Location.LocationRuleSummary.Last().Label, TEXT("Priority"));
    EXPECT_EQ(Summary.Location.LocationRuleSummary.Last().Value, TEXT("69999"));
    EXPECT_TRUE(Summary.Location.LocationRuleSummary[0].Id.IsNone());
    ExpectDetailFlags(Summary.Location.LocationRuleSummary);
    EXPECT_TRUE(Summary.Facts.IsEmpty()) << "summary lines go to the location part only";
}
