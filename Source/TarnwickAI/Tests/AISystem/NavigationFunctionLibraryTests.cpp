// The navigation queries made for an AI controller or a path-finding context: what they ask the
// world's navigation data, and what they answer without navigation.

#include "AISystem/RZ_NavigationFunctionLibrary.h"
#include "ScriptHost.h"
#include "ScriptReach.h"

#include "AI/NavigationData.h"
#include "AI/NavigationQueryFilter.h"
#include "AI/NavigationSystem.h"
#include "AIController.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "UObject/ReflectionBuilder.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

// Walkable on the plane z = 0 for |x| <= 1000; paths end short (partial) beyond x = 500. Notes what it was asked.
class ATwLibraryNavigation : public ANavigationData
{
    DECLARE_CLASS(ATwLibraryNavigation, ANavigationData)

public:
    bool ProjectPoint(const FVector& Point, FVector& OutLocation, const FVector& Extent, UClass* FilterClass, const AActor* Querier) const override
    {
        // Noted before any check can fail, so that refused queries count as asked too.
        Note(FilterClass, Querier);
        LastExtent = Extent;
        // Only the height is compared with the extent: a point at z = 30 projects with an extent
        // of 50 and fails with 10. On failure OutLocation is left alone, so any value the caller
        // then sees was written by the library.
        if (std::abs(Point.X) > 1000.0 || std::abs(Point.Z) > Extent.Z) return false;
        OutLocation = FVector(Point.X, Point.Y, 0.0);
        return true;
    }
    FNavPathSharedPtr FindPath(const FVector& Start, const FVector& End, UClass* FilterClass, const AActor* Querier) const override
    {
        Note(FilterClass, Querier);
        // Only the end decides the answer; the start is not checked against the walkable area.
        if (std::abs(End.X) > 1000.0) return nullptr;
        // An end at x = 700 gives a path that stops at x = 500 and is marked partial, while x =
        // 400 is reached in full.
        FNavPathSharedPtr Path = MakeShared<FNavigationPath>(TArray<FVector>{Start, End.X > 500.0 ? FVector(500, End.Y, 0) : End});
        Path->bIsPartial = End.X > 500.0;
        return Path;
    }
    bool GetRandomReachablePointInRadius(const FVector& Origin, float Radius, FVector& OutLocation, UClass* FilterClass, const AActor* Querier) const override
    {
        Note(FilterClass, Querier);
        LastOrigin = Origin;
        // A radius of zero stands for a search that finds nothing, even where the origin itself is
        // on the navigation.
        if (Radius <= 0.0f) return false;
        // The point is fixed instead of random, half the radius along X, so that a test can
        // compare it exactly.
        OutLocation = Origin + FVector(Radius / 2.0, 0.0, 0.0);
        return true;
    }
    // The queries are const overrides, so the fields written here are mutable.
    void Note(UClass* FilterClass, const AActor* Querier) const
    {
        LastFilter = FilterClass;
        LastQuerier = Querier;
        ++Queries;
    }
    mutable UClass* LastFilter = nullptr;
    mutable const AActor* LastQuerier = nullptr;
    mutable FVector LastExtent = FVector::ZeroVector;
    mutable FVector LastOrigin = FVector::ZeroVector;
    // Only ever goes up, so tests that need the count for a single call compare it before and
    // after.
    mutable int32 Queries = 0;
};
IMPLEMENT_CLASS(ATwLibraryNavigation);

// Adds nothing to its base class. Its class pointer is distinct, which lets a test see that the
// filter passed in reaches the navigation data.
class UTwLibraryFilter : public UNavigationQueryFilter
{
    DECLARE_CLASS(UTwLibraryFilter, UNavigationQueryFilter)
};
IMPLEMENT_CLASS(UTwLibraryFilter);

namespace
{
class FNavigationLibrary : public FGameWorldTest
{
protected:
    void SetUp() override
    {
        FGameWorldTest::SetUp();
        Pawn = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), FTransform(FVector(0, 0, 100)));
        Controller = World->SpawnActor<AAIController>(AAIController::StaticClass(), FTransform());
        Controller->Possess(Pawn);
    }
    ATwLibraryNavigation* GiveNavigation()
    {
        auto* Data = World->SpawnActor<ATwLibraryNavigation>(ATwLibraryNavigation::StaticClass(), FTransform());
        // These sizes are what the random-point query builds its extent from: 2 * 30 = 60 sideways
        // and 4 * 100 = 400 in height.
        Data->AgentRadius = 30.0f;
        Data->AgentHeight = 100.0f;
        // Being spawned is not enough to be asked by default. The path test relies on this: it
        // spawns a second navigation actor without this step and expects it to be used only when
        // named as the context.
        UNavigationSystemV1::GetCurrent(World)->SetDefaultNavDataInstance(Data);
        return Data;
    }
    UClass* Filter() const { return UTwLibraryFilter::StaticClass(); }

    ACharacter* Pawn = nullptr;
    AAIController* Controller = nullptr;
};

TEST_F(FNavigationLibrary, WithoutNavigationDataEveryQueryFailsAndLeavesItsOutputAtItsInput)
{
    // The navigation system itself exists, so the failures below come from the missing data.
    ASSERT_NE(UNavigationSystemV1::GetCurrent(World), nullptr);
    const FVector Origin(10, 20, 30);
    // Set to a value that differs from Origin, so that finding Origin afterwards proves the
    // library wrote it. The same reset comes before each further call whose output is checked.
    FVector Out(1, 1, 1);
    EXPECT_FALSE(URZ_NavigationFunctionLibrary::GetRandomReachablePointInRadius(Controller, Origin, Out, 100.0f, Filter()));
    EXPECT_EQ(Out, Origin);
    Out = FVector(1, 1, 1);
    EXPECT_FALSE(URZ_NavigationFunctionLibrary::ProjectPointToNavigation(Controller, Origin, Out, Filter(), FVector(50, 50, 50)));
    EXPECT_EQ(Out, Origin);
    EXPECT_FALSE(URZ_NavigationFunctionLibrary::TestPathToLocationSynchronously(Controller, Origin, FVector(100, 0, 0), Pawn, Filter()));

    // With data in place, the missing controller or world is the only reason left for the next
    // calls to fail.
    GiveNavigation();
    Out = FVector(1, 1, 1);
    EXPECT_FALSE(URZ_NavigationFunctionLibrary::GetRandomReachablePointInRadius(nullptr, Origin, Out, 100.0f, Filter())) << "no controller";
    EXPECT_EQ(Out, Origin);
    EXPECT_FALSE(URZ_NavigationFunctionLibrary::TestPathToLocationSynchronously(nullptr, Origin, FVector(100, 0, 0), nullptr, Filter())) << "no world";
}

TEST_F(FNavigationLibrary, ARandomPointIsAskedFromTheProjectedOriginWithTheAgentsExtent)
{
    ATwLibraryNavigation* Data = GiveNavigation();
    FVector Out;
    ASSERT_TRUE(URZ_NavigationFunctionLibrary::GetRandomReachablePointInRadius(Controller, FVector(100, 0, 40), Out, 200.0f, Filter()));
    EXPECT_EQ(Data->LastExtent, FVector(60, 60, 400)) << "(2r, 2r, 4h)";
    EXPECT_EQ(Data->LastOrigin, FVector(100, 0, 0)) << "from the projected origin";
    EXPECT_EQ(Out, FVector(200, 0, 0));
    EXPECT_EQ(Data->LastFilter, Filter());
    EXPECT_EQ(Data->LastQuerier, Controller);

    Out = FVector::ZeroVector;
    // x = 5000 lies beyond the walkable 1000, so the projection already fails and the output is
    // the origin as given.
    EXPECT_FALSE(URZ_NavigationFunctionLibrary::GetRandomReachablePointInRadius(Controller, FVector(5000, 0, 0), Out, 200.0f, Filter()))
        << "an origin off the navigation";
    EXPECT_EQ(Out, FVector(5000, 0, 0));
    // Here the origin does project, and it is the search with radius zero that fails.
    EXPECT_FALSE(URZ_NavigationFunctionLibrary::GetRandomReachablePointInRadius(Controller, FVector(0, 0, 0), Out, 0.0f, Filter())) << "none found";
}

TEST_F(FNavigationLibrary, APointIsProjectedWithTheGivenExtentForTheController)
{
    ATwLibraryNavigation* Data = GiveNavigation();
    FVector Out;
    // The caller's extent is passed on unchanged, unlike the random-point query, which works it
    // out from the agent's size. The height of 30 fits within 50, so the point drops to z = 0.
    ASSERT_TRUE(URZ_NavigationFunctionLibrary::ProjectPointToNavigation(Controller, FVector(10, 20, 30), Out, Filter(), FVector(5, 5, 50)));
    EXPECT_EQ(Out, FVector(10, 20, 0));
    EXPECT_EQ(Data->LastExtent, FVector(5, 5, 50));
    EXPECT_EQ(Data->LastQuerier, Controller);
    // The same point with a vertical extent of 10 is out of reach. Out, which held the projected
    // point from the call above, goes back to the unprojected input.
    EXPECT_FALSE(URZ_NavigationFunctionLibrary::ProjectPointToNavigation(Controller, FVector(10, 20, 30), Out, Filter(), FVector(5, 5, 10)));
    EXPECT_EQ(Out, FVector(10, 20, 30));
}

TEST_F(FNavigationLibrary, APathTestNeedsAWholePathOnTheContextsNavigation)
{
    ATwLibraryNavigation* Main = GiveNavigation();
    // Not made the default, so it is asked only when a case passes it as the context.
    auto* Other = World->SpawnActor<ATwLibraryNavigation>(ATwLibraryNavigation::StaticClass(), FTransform());
    struct FCase
    {
        const char* Name;
        UObject* WorldContext;
        AActor* Context;
        FVector End;
        bool bExpected;
        // The navigation data expected to receive the one query of this case; the other must
        // receive none.
        const ATwLibraryNavigation* Asked;
    };
    const FCase Cases[] = {
        {"a pawn's whole path", Controller, Pawn, FVector(400, 0, 0), true, Main},
        {"a partial path", Controller, Pawn, FVector(700, 0, 0), false, Main},
        {"no path", Controller, Pawn, FVector(1500, 0, 0), false, Main},
        {"navigation data as the context", Controller, Other, FVector(400, 0, 0), true, Other},
        {"no context", Controller, nullptr, FVector(400, 0, 0), true, Main},
        {"the world from the context alone", nullptr, Pawn, FVector(400, 0, 0), true, Main},
    };
    for (const FCase& C : Cases)
    {
        // Both counters run on across the cases, so each case looks at the difference its own call
        // makes.
        const int32 MainBefore = Main->Queries;
        const int32 OtherBefore = Other->Queries;
        EXPECT_EQ(URZ_NavigationFunctionLibrary::TestPathToLocationSynchronously(C.WorldContext, FVector::ZeroVector, C.End, C.Context, Filter()),
                  C.bExpected)
            << C.Name;
        // Failing cases must add one query as well, which shows that false came from the
        // navigation's answer and not from an early return.
        EXPECT_EQ(Main->Queries - MainBefore, C.Asked == Main ? 1 : 0) << C.Name;
        EXPECT_EQ(Other->Queries - OtherBefore, C.Asked == Other ? 1 : 0) << C.Name;
        // Holds for null as well: the case without a context must overwrite the pawn noted by an
        // earlier case on the same data.
        EXPECT_EQ(C.Asked->LastQuerier, C.Context) << C.Name << ": the context asks";
    }
}
}

namespace
{
// Each entry pairs a class with a script body, in which Self is passed as the controller. The
// adjacent literals join into one body of three statements, one per query.
const FScriptReachEntry NavigationLibraryReach[] = {
    {"AAIController",
     "FVector Out; bool bRandom = RZ_NavigationFunctionLibrary::GetRandomReachablePointInRadius(Self, FVector(), Out, 100.0f, null);"
     " bool bProjected = RZ_NavigationFunctionLibrary::ProjectPointToNavigation(Self, FVector(), Out, null, FVector());"
     " bool bPath = RZ_NavigationFunctionLibrary::TestPathToLocationSynchronously(Self, FVector(), FVector(), null, null);"},
};

TEST(NavigationLibraryScripts, ScriptsReachTheNavigationQueries)
{
    FScriptHost Host;
    // Only compiling is checked, so the null filter and context in the script are never passed to
    // a real query.
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("NavigationLibraryReach"), NavigationLibraryReach));
}
}
