// Validation of smart-object slot entrances by the game's subsystem: which candidates a slot has and
// in which order they are tried, each check that can make one invalid, where a slot stops, and the
// requests that cannot be validated at all.

#include "AISystem/SmartObjects/RZ_ActivityContext.h"
#include "AISystem/SmartObjects/RZ_SmartObjectSubsystem.h"
#include "SmartObjectActivityTestTypes.h"

#include "AI/NavigationSystem.h"
#include "Engine/World.h"
#include "Logging/LogCapture.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

// A filter that takes the navigation agent's capsule.
class UTwAgentCapsuleFilter : public USmartObjectSlotValidationFilter
{
    // The agent-capsule mode is the one thing this class changes. It is used for the case where a
    // user actor has no navigation agent to take a capsule from.
    DECLARE_CLASS(UTwAgentCapsuleFilter, USmartObjectSlotValidationFilter)

public:
    // The flag goes into the entry parameters alone, so requests for entering a slot read it while
    // those for exits keep their defaults.
    UTwAgentCapsuleFilter() { EntryParameters.bUseNavigationCapsuleSize = true; }
};
IMPLEMENT_CLASS(UTwAgentCapsuleFilter);

// A bare actor that carries a smart-object user component. It is no pawn and offers no navigation
// agent, which is what makes the capsule lookup fail in the refusal test, while its component can
// still supply a filter.
class ATwSmartObjectUser : public AActor
{
    DECLARE_CLASS(ATwSmartObjectUser, AActor)

public:
    // The component is created in the constructor so that it exists on every spawned instance,
    // with no filter set until a test assigns one.
    ATwSmartObjectUser() { User = CreateDefaultSubobject<USmartObjectUserComponent>(TEXT("User")); }
    TObjectPtr<USmartObjectUserComponent> User;
};
IMPLEMENT_CLASS(ATwSmartObjectUser).Property("User", &ThisClass::User);

namespace
{
// Builds one candidate. By default it has priority 0 and serves both entering and leaving, so a
// test spells out only what it varies; rotation, tags and the trajectory check are set on the
// returned copy.
FSmartObjectSlotEntranceAnnotation Entrance(const FVector& Offset, uint8 Priority = 0, bool bEntry = true, bool bExit = true)
{
    FSmartObjectSlotEntranceAnnotation Annotation;
    Annotation.Offset = Offset;
    Annotation.SelectionPriority = Priority;
    Annotation.bIsEntry = bEntry;
    Annotation.bIsExit = bExit;
    return Annotation;
}

// A world with a floor whose top is z = 0 and navigation on it.
class FEntranceValidation : public FGameWorldTest
{
protected:
    // The world must be initialised for play and have begun play before the floor and navigation
    // are spawned. The request is filled last because it points at that navigation.
    void SetUp() override
    {
        FGameWorldTest::SetUp();
        World->InitializeActorsForPlay(FURL(TEXT("EntranceTestMap")));
        World->BeginPlay();
        // Extents are half sizes: a centre at z = -10 with a half height of 10 puts the top at 0,
        // and the floor ends at 1000 in X and Y. The case without ground relies on that edge.
        Block(FVector(0, 0, -10), FVector(1000, 1000, 10));
        Navigation = World->SpawnActor<ATwPlaneNavigation>(ATwPlaneNavigation::StaticClass(), FTransform());
        UNavigationSystemV1* System = UNavigationSystemV1::GetCurrent(World);
        ASSERT_NE(System, nullptr);
        // Being the world's default as well as the request's own data lets queries that name no
        // navigation find it.
        System->SetDefaultNavDataInstance(Navigation);
        Request.ValidationFilter = UTwValidationFilter::StaticClass();
        Request.NavigationData = Navigation;
    }
    // Spawns a box of the given half extent. The caller owns its removal: an obstacle left
    // standing would also affect later queries in the same world.
    ATwBlock* Block(const FVector& Center, const FVector& Extent) const
    {
        // Spawning is deferred so that the box has its size before the actor is finished and takes
        // part in collision queries.
        ATwBlock* Made = World->SpawnActorDeferred<ATwBlock>(ATwBlock::StaticClass(), FTransform(Center));
        Made->Box->SetBoxExtent(Extent);
        Made->FinishSpawning(FTransform(Center));
        return Made;
    }
    // The outer array holds slots and the inner ones their candidates. Both orders matter, because
    // the tests identify slots and entrances by their index.
    USmartObjectDefinition* Definition(const TArray<TArray<FSmartObjectSlotEntranceAnnotation>>& Slots) const
    {
        USmartObjectDefinition* Made = NewObject<USmartObjectDefinition>(GetTransientPackage());
        for (const TArray<FSmartObjectSlotEntranceAnnotation>& Annotations : Slots)
        {
            FSmartObjectSlotDefinition Slot;
            Slot.EntranceAnnotations = Annotations;
            Made->Slots.Add(Slot);
        }
        return Made;
    }
    // Runs the query on the definition alone, with no smart object registered. The identity
    // transform makes an entrance's offset its world position, so (100, 0, 0) is tested at exactly
    // that point.
    TArray<FSmartObjectSlotEntranceLocationResult> Query(const USmartObjectDefinition& Slots, bool* bOutAny = nullptr) const
    {
        TArray<FSmartObjectSlotEntranceLocationResult> Results;
        const bool bAny = URZ_SmartObjectSubsystem::QueryAllValidatedEntranceLocations(World, Slots, FTransform(), nullptr, Request, Object, Results);
        if (bOutAny) *bOutAny = bAny;
        return Results;
    }
    // Reduces results to entrance indices without sorting them, so a comparison also checks the
    // order in which candidates were tried.
    static TArray<int32> Indices(const TArray<FSmartObjectSlotEntranceLocationResult>& Results)
    {
        TArray<int32> Out;
        for (const FSmartObjectSlotEntranceLocationResult& Result : Results) Out.Add(Result.EntranceHandle.Index);
        return Out;
    }

    ATwPlaneNavigation* Navigation = nullptr;
    FSmartObjectSlotEntranceLocationRequest Request;
    // An arbitrary object handle. The results must carry the same object handle combined with the
    // index of the slot they belong to, whatever slot index is given here.
    FSmartObjectSlotHandle Object{FSmartObjectHandle{7}, 0};
};

// GetCurrent is called through the engine's class, so the cast gives null if the world had created
// another subsystem type.
TEST_F(FEntranceValidation, TheGamesSubsystemTakesThePlaceOfTheEngines)
{
    EXPECT_NE(Cast<URZ_SmartObjectSubsystem>(USmartObjectSubsystem::GetCurrent(World)), nullptr);
}

// Candidates are tried by priority, then in authoring order or by distance to the search location.
// With no navigation anywhere each is reported invalid, in the order it was tried.
TEST_F(FEntranceValidation, CandidatesAreTriedByPriorityThenInOrderOrByDistance)
{
    Navigation->Hole = -5000.0;
    // The distances to (-290, 0, 0) are 390, 10, 340 and 90 by index. Distance alone would give 1,
    // 3, 2, 0; index 2 comes first under both methods because its priority of 5 goes before the
    // others' 0.
    const USmartObjectDefinition* Slots =
        Definition({{Entrance(FVector(100, 0, 0)), Entrance(FVector(-300, 0, 0)), Entrance(FVector(50, 0, 0), 5), Entrance(FVector(-200, 0, 0))}});
    struct FCase
    {
        const char* Name;
        FSmartObjectSlotEntrySelectionMethod Method;
        TArray<int32> Order;
    };
    const FCase Cases[] = {
        {"first", FSmartObjectSlotEntrySelectionMethod::First, {2, 0, 1, 3}},
        {"nearest to (-290, 0, 0)", FSmartObjectSlotEntrySelectionMethod::NearestToSearchLocation, {2, 1, 3, 0}},
    };
    Request.SearchLocation = FVector(-290, 0, 0);
    for (const FCase& C : Cases)
    {
        Request.SelectMethod = C.Method;
        bool bAny = false;
        const TArray<FSmartObjectSlotEntranceLocationResult> Results = Query(*Slots, &bAny);
        // The return value tells whether there are results, not whether one of them is valid.
        EXPECT_TRUE(bAny) << C.Name << ": invalid results are results";
        EXPECT_EQ(Indices(Results), C.Order) << C.Name;
        for (const FSmartObjectSlotEntranceLocationResult& Result : Results) EXPECT_FALSE(Result.bIsValid) << C.Name;
    }
}

TEST_F(FEntranceValidation, AnEntryNeedsAnEntranceForEnteringOrTheSlotAsFallback)
{
    const USmartObjectDefinition* ExitOnly = Definition({{Entrance(FVector(100, 0, 0), 0, false, true)}});
    // Starts as true so that the later check for false proves the query's answer and not the
    // initial value.
    bool bAny = true;
    EXPECT_TRUE(Query(*ExitOnly, &bAny).IsEmpty());
    EXPECT_FALSE(bAny);

    // The candidates stay the same; with the fallback the slot's own location is tried, and the
    // handle's type tells it apart from an annotated entrance.
    Request.bUseSlotLocationAsFallback = true;
    const TArray<FSmartObjectSlotEntranceLocationResult> Results = Query(*ExitOnly, &bAny);
    ASSERT_EQ(Results.Num(), 1);
    EXPECT_EQ(Results[0].EntranceHandle.Type, ESmartObjectEntranceType::Slot);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(Results[0].EntranceHandle.SlotHandle, (FSmartObjectSlotHandle{Object.SmartObjectHandle, 0}));
    EXPECT_TRUE(Results[0].bIsValid);
    EXPECT_NEAR(FVector::Dist(Results[0].Location, FVector::ZeroVector), 0.0, 1e-3);
}

// Leaving faces away from the slot: the yaw turns by 180 degrees and every angle lies in [0, 360).
TEST_F(FEntranceValidation, AnExitFacesAwayWithEveryAngleWithinAFullTurn)
{
    struct FCase
    {
        FRotator Authored;
        FRotator Exit;
    };
    // Worked through: 270 + 180 = 450, which wraps to 90; -90 + 180 = 90; 90 + 180 = 270; 180 +
    // 180 = 360, which wraps to 0. Pitch is not turned round, but -10 is brought into range as
    // 350.
    const FCase Cases[] = {
        {FRotator(0, 270, 0), FRotator(0, 90, 0)},
        {FRotator(0, -90, 0), FRotator(0, 90, 0)},
        {FRotator(0, 90, 0), FRotator(0, 270, 0)},
        {FRotator(-10, 180, 0), FRotator(350, 0, 0)},
    };
    Request.LocationType = ESmartObjectSlotNavigationLocationType::Exit;
    for (const FCase& C : Cases)
    {
        FSmartObjectSlotEntranceAnnotation Annotation = Entrance(FVector(100, 0, 0), 0, false, true);
        Annotation.Rotation = C.Authored;
        const TArray<FSmartObjectSlotEntranceLocationResult> Results = Query(*Definition({{Annotation}}));
        ASSERT_EQ(Results.Num(), 1) << *C.Authored.ToString();
        // Angles are compared one by one because the range itself is under test: a pitch of -10 is
        // the same orientation as 350 but must fail here.
        EXPECT_NEAR(Results[0].Rotation.Pitch, C.Exit.Pitch, 1e-3) << *C.Authored.ToString();
        EXPECT_NEAR(Results[0].Rotation.Yaw, C.Exit.Yaw, 1e-3) << *C.Authored.ToString();
        EXPECT_NEAR(Results[0].Rotation.Roll, C.Exit.Roll, 1e-3) << *C.Authored.ToString();
    }
}

// A slot's validation stops at its first valid candidate; the other slot is validated on its own.
TEST_F(FEntranceValidation, EachSlotStopsAtItsFirstValidCandidate)
{
    // Puts the candidate at X = 300 off the navigation and leaves those at 100, 50 and -100 on it.
    Navigation->Hole = 200.0;
    FSmartObjectSlotEntranceAnnotation Tagged = Entrance(FVector(100, 0, 30));
    Tagged.Tags.AddTag(ActivityTest::Tag("Entrance.Front"));
    const USmartObjectDefinition* Slots = Definition({{Entrance(FVector(300, 0, 0)), Tagged, Entrance(FVector(50, 0, 0))}, {Entrance(FVector(-100, 0, 0))}});
    bool bAny = false;
    const TArray<FSmartObjectSlotEntranceLocationResult> Results = Query(*Slots, &bAny);
    EXPECT_TRUE(bAny);
    // Three results from four candidates: the first slot gives an invalid one and a valid one, its
    // third candidate at X = 50 is never reported, and the second slot adds its own.
    ASSERT_EQ(Results.Num(), 3);
    EXPECT_FALSE(Results[0].bIsValid) << "off the navigation";
    EXPECT_EQ(Results[0].EntranceHandle.Index, 0);
    EXPECT_TRUE(Results[1].bIsValid);
    EXPECT_EQ(Results[1].EntranceHandle.Index, 1);
    EXPECT_EQ(Results[1].EntranceHandle.Type, ESmartObjectEntranceType::Entrance);
    EXPECT_TRUE(Results[1].Tags.HasTagExact(ActivityTest::Tag("Entrance.Front")));
    EXPECT_NEAR(Results[1].Location.Z, 0.0, 1e-3) << "projected, then on the ground";
    EXPECT_EQ(Results[2].EntranceHandle.SlotHandle, (FSmartObjectSlotHandle{Object.SmartObjectHandle, 1}));
    EXPECT_TRUE(Results[2].bIsValid);
}

// Each check alone can make a candidate that is on the navigation invalid.
TEST_F(FEntranceValidation, AnObstacleOnTheEntranceOrOnTheWayToTheSlotOrNoGroundMakesItInvalid)
{
    struct FCase
    {
        const char* Name;
        FVector Entrance;
        FVector BlockCenter;
        bool bCheckTrajectory;
        bool bValid;
    };
    // The obstacle is 40 wide and stands from z = 0 to 80. Centred at X = 200 it covers the
    // entrance; at X = 100 it spans 80 to 120, between entrance and slot. The centre (0, 900, 300)
    // keeps it clear of both, so the first case shows that nothing else fails.
    const FCase Cases[] = {
        {"free", FVector(200, 0, 0), FVector(0, 900, 300), true, true},
        {"an obstacle where the user would stand", FVector(200, 0, 0), FVector(200, 0, 40), true, false},
        {"an obstacle on the way to the slot", FVector(200, 0, 0), FVector(100, 0, 40), true, false},
        {"the same obstacle, the way not checked", FVector(200, 0, 0), FVector(100, 0, 40), false, true},
        {"no ground below", FVector(1500, 0, 0), FVector(0, 900, 300), true, false},
    };
    // Moves the hole out of reach so that a candidate beyond the floor at X = 1500 is not refused
    // for lack of navigation.
    Navigation->Hole = 1.0e9;
    for (const FCase& C : Cases)
    {
        ATwBlock* Obstacle = Block(C.BlockCenter, FVector(20, 20, 40));
        FSmartObjectSlotEntranceAnnotation Annotation = Entrance(C.Entrance);
        Annotation.bCheckTransitionTrajectory = C.bCheckTrajectory;
        // The case beyond the floor is taken where it was authored, without projection. The
        // setting lives in the shared request, so it is put back after the query.
        if (C.Entrance.X > 1000.0) Request.bProjectNavigationLocation = false;
        const TArray<FSmartObjectSlotEntranceLocationResult> Results = Query(*Definition({{Annotation}}));
        ASSERT_EQ(Results.Num(), 1) << C.Name;
        EXPECT_EQ(Results[0].bIsValid, C.bValid) << C.Name;
        Request.bProjectNavigationLocation = true;
        // Without this, the obstacle at X = 200 from the second case would still block the
        // entrance in the fourth, which has to be valid.
        Obstacle->Destroy();
    }
}

TEST_F(FEntranceValidation, ARequestThatCannotBeValidatedSaysWhyAndGivesNoResults)
{
    // Spawned before the table because the last case's expected message contains its generated
    // name.
    ATwSmartObjectUser* User = World->SpawnActor<ATwSmartObjectUser>(ATwSmartObjectUser::StaticClass(), FTransform());
    struct FCase
    {
        const char* Name;
        UClass* Filter;
        const AActor* UserActor;
        bool bNavigation;
        ELogVerbosity::Type Verbosity;
        FString Message;
    };
    const FCase Cases[] = {
        {"no filter", nullptr, nullptr, true, ELogVerbosity::Warning,
         TEXT("FSmartObjectValidationContextData::Init: Invalid validation filter for user actor None.")},
        {"no navigation to project onto", UTwValidationFilter::StaticClass(), nullptr, false, ELogVerbosity::Error,
         TEXT("FSmartObjectValidationContextData::Init: ProjectNavigationLocation is requested, expecting valid navigation data, NavigationData is not set.")},
        {"a user without a navigation agent", UTwAgentCapsuleFilter::StaticClass(), User, true, ELogVerbosity::Error,
         FString::Printf(TEXT("FSmartObjectValidationContextData::Init: Could not resolve user capsule size. Failed to access navigation parameters for user actor %s."),
                          *User->GetName())},
    };
    const USmartObjectDefinition* Slots = Definition({{Entrance(FVector(100, 0, 0))}});
    for (const FCase& C : Cases)
    {
        // One capture per case, so a message logged by an earlier case cannot satisfy a later one.
        FLogCapture Capture;
        Request.ValidationFilter = C.Filter;
        Request.UserActor = C.UserActor;
        Request.NavigationData = C.bNavigation ? Navigation : nullptr;
        // Clearing the request's data is not enough: the world's default would be used in its
        // place, as the last query of this test shows. It is restored at the end of the pass for
        // the next case.
        if (!C.bNavigation) UNavigationSystemV1::GetCurrent(World)->SetDefaultNavDataInstance(nullptr);
        bool bAny = true;
        EXPECT_TRUE(Query(*Slots, &bAny).IsEmpty()) << C.Name;
        EXPECT_FALSE(bAny) << C.Name;
        EXPECT_TRUE(Capture.Contains(FName(TEXT("LogSmartObject")), C.Verbosity, C.Message)) << C.Name;
        UNavigationSystemV1::GetCurrent(World)->SetDefaultNavDataInstance(Navigation);
    }

    // The user's own filter and the world's navigation for it stand in for what the request lacks.
    User->User->ValidationFilter = UTwValidationFilter::StaticClass();
    Request.ValidationFilter = nullptr;
    Request.NavigationData = nullptr;
    Request.UserActor = User;
    const TArray<FSmartObjectSlotEntranceLocationResult> Results = Query(*Slots);
    ASSERT_EQ(Results.Num(), 1);
    EXPECT_TRUE(Results[0].bIsValid);
}

// An activity's slot is reachable through its first valid entrance; the engine's per-slot search of
// the game's subsystem finds the same one.
TEST_F(FEntranceValidation, AnActivityIsReachableThroughItsSlotsFirstValidEntrance)
{
    // The bench stands at (100, 0, 0), so the entrances lie at (1600, 0, 0), (100, 150, 0) and
    // (100, -150, 0) in the world.
    USmartObjectDefinition* Slots = Definition({{Entrance(FVector(1500, 0, 0)), Entrance(FVector(0, 150, 0))}, {Entrance(FVector(0, -150, 0))}});
    Slots->Slots[0].BehaviorDefinitions.Add(ActivityTest::Activity("Activity.Rest.Sit"));
    Slots->Slots[1].BehaviorDefinitions.Add(ActivityTest::Activity("Activity.Rest.Sit"));
    const FTransform At(FVector(100, 0, 0));
    ATwActivityBench* Bench = World->SpawnActorDeferred<ATwActivityBench>(ATwActivityBench::StaticClass(), At);
    // The definition has to be in place before spawning finishes, so that the contexts are made
    // from its slots: two slots with one activity each give two contexts.
    Bench->SmartObject->SetDefinition(Slots);
    Bench->FinishSpawning(At);
    ASSERT_EQ(Bench->SmartObject->ActivityContexts.Num(), 2);
    const URZ_ActivityContext* Second = Bench->SmartObject->ActivityContexts[1];
    const FSmartObjectSlotEntranceLocationResult Reach = Second->CanBeReached();
    EXPECT_TRUE(Reach.bIsValid);
    EXPECT_EQ(Reach.EntranceHandle.SlotHandle, Second->GetSlotHandle());
    EXPECT_NEAR(FVector::Dist(Reach.Location, FVector(100, -150, 0)), 0.0, 1e-3);

    const FSmartObjectSlotEntranceLocationResult First = Bench->SmartObject->ActivityContexts[0]->CanBeReached();
    EXPECT_TRUE(First.bIsValid) << "past the entrance off the navigation, the slot's valid one";
    // Index 1 is the entrance's place in the slot's list; the invalid candidate before it is
    // skipped but still counted.
    EXPECT_EQ(First.EntranceHandle.Index, 1);
    FSmartObjectSlotEntranceLocationResult PerSlot;
    ASSERT_TRUE(USmartObjectSubsystem::GetCurrent(World)->FindEntranceLocationForSlot(Bench->SmartObject->ActivityContexts[0]->GetSlotHandle(),
                                                                                      Request, PerSlot));
    // The two searches are compared exactly, without a tolerance, because they must settle on the
    // same entrance and point.
    EXPECT_EQ(PerSlot.EntranceHandle, First.EntranceHandle);
    EXPECT_EQ(PerSlot.Location, First.Location);
}
}
