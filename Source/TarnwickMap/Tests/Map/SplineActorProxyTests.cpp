// The spline path proxy: paths from navigation or a straight line, the points reaching the owner's
// machine, and what a client may not ask for.

#include "AI/NavigationData.h"
#include "AI/NavigationSystem.h"
#include "AI/PathFollowingComponent.h"
#include "Components/SplineComponent.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "GameFramework/PlayerController.h"
#include "Logging/LogCapture.h"
#include "Map/RZ_SplineActorProxy.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

// Navigation data whose every path is the one the test gives (none when unset).
class ASplineProxyTestNavData : public ANavigationData
{
    DECLARE_CLASS(ASplineProxyTestNavData, ANavigationData)

public:
    // Start, End and FilterClass are ignored, so a test decides the result through bHasPath and
    // Points alone. A null result stands for "no path found", which differs from a valid path
    // holding too few points; the proxy has to cope with both.
    FNavPathSharedPtr FindPath(const FVector& Start, const FVector& End, UClass* FilterClass, const AActor* Querier) const override
    {
        ++Queries;
        LastQuerier = Querier;
        if (!bHasPath) return nullptr;
        return MakeShared<FNavigationPath>(Points);
    }
    bool bHasPath = false;
    TArray<FVector> Points;
    // Mutable because FindPath is const yet has to record its calls.
    mutable int32 Queries = 0;
    mutable const AActor* LastQuerier = nullptr;
};
IMPLEMENT_CLASS(ASplineProxyTestNavData);

namespace
{
// Reads the points back from the spline in world space, so they compare directly with
// ReplicatedPathPoints wherever the proxy stands. A cleared spline gives an empty array.
TArray<FVector> SplinePoints(const ARZ_SplineActorProxy* Proxy)
{
    TArray<FVector> Points;
    for (int32 Index = 0; Index < Proxy->SplineComponent->GetNumberOfSplinePoints(); ++Index)
    {
        Points.Add(Proxy->SplineComponent->GetLocationAtSplinePoint(Index, ESplineCoordinateSpace::World));
    }
    return Points;
}
}

// A listen server with one client whose character stands at (100, 0, 0); the proxy belongs to
// that client's controller.
class FSplineActorProxyTest : public ::testing::Test
{
protected:
    // The order matters: the controller must exist before it can possess the character, and it is
    // set as owner in the spawn parameters so that the proxy has it from the start. PathVersion is
    // still 0 when a test body begins.
    void SetUp() override
    {
        FNetTestSession::FParams Params;
        Params.NumClients = 1;
        Session = std::make_unique<FNetTestSession>(Params);
        ASSERT_TRUE(Session->IsReady());
        UWorld* Server = Session->Server();
        Controller = Session->ServerControllerOf(0);
        Character = Server->SpawnActor<ACharacter>(ACharacter::StaticClass(), FVector(100.0, 0.0, 0.0), FRotator::ZeroRotator);
        Controller->Possess(Character);
        FActorSpawnParameters Owned;
        Owned.Owner = Controller;
        Proxy = Server->SpawnActor<ARZ_SplineActorProxy>(ARZ_SplineActorProxy::StaticClass(), Owned);
        ASSERT_NE(Proxy, nullptr);
    }
    // Controller, Character and Proxy are plain pointers to actors in the session's world, so they
    // must not be used after this.
    void TearDown() override { Session.reset(); }

    // Makes the test's data the default that path queries on the server use. Call it before
    // Server_BuildPath; a test that leaves it out gets the straight line. The returned actor
    // belongs to the server world, and its bHasPath and Points may be changed between builds.
    ASplineProxyTestNavData* AddNavigation()
    {
        ASplineProxyTestNavData* NavData =
            Session->Server()->SpawnActor<ASplineProxyTestNavData>(ASplineProxyTestNavData::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        UNavigationSystemV1* Navigation = UNavigationSystemV1::GetCurrent(Session->Server());
        EXPECT_NE(Navigation, nullptr);
        if (Navigation) Navigation->SetDefaultNavDataInstance(NavData);
        return NavData;
    }

    std::unique_ptr<FNetTestSession> Session;
    APlayerController* Controller = nullptr;
    ACharacter* Character = nullptr;
    ARZ_SplineActorProxy* Proxy = nullptr;
};

TEST_F(FSplineActorProxyTest, WithoutNavigationThePathIsAStraightLineAndReachesTheOwnersMachine)
{
    EXPECT_EQ(Proxy->NetDormancy, DORM_DormantAll);
    EXPECT_TRUE(Proxy->bOnlyRelevantToOwner);
    Proxy->Server_BuildPath(Character, FVector(900.0, 50.0, 0.0));
    // The first point is the character's location, not the proxy's, and the second is the goal
    // exactly as passed.
    const TArray<FVector> Expected{FVector(100.0, 0.0, 0.0), FVector(900.0, 50.0, 0.0)};
    EXPECT_EQ(Proxy->ReplicatedPathPoints, Expected);
    EXPECT_EQ(SplinePoints(Proxy), Expected);
    EXPECT_EQ(Proxy->PathVersion, 1);

    ARZ_SplineActorProxy* Copy = nullptr;
    // Waits for the spline as well as the version, since a copy may exist before its points have
    // been applied. The null check comes first because FindClientCopy may find nothing in early
    // frames.
    ASSERT_TRUE(Session->TickUntil([&] {
        Copy = Session->FindClientCopy(0, Proxy);
        return Copy && Copy->PathVersion == 1 && Copy->SplineComponent->GetNumberOfSplinePoints() == 2;
    }));
    EXPECT_EQ(SplinePoints(Copy), Expected) << "rebuilt from the replicated points";
}

TEST_F(FSplineActorProxyTest, ANavigationPathIsTakenOnlyWhenItHasMoreThanOnePoint)
{
    ASplineProxyTestNavData* NavData = AddNavigation();
    const FVector Goal(900.0, 0.0, 0.0);
    struct FCase
    {
        const char* Label;
        bool bHasPath;
        TArray<FVector> Found;
        TArray<FVector> Expected;
    };
    const FCase Cases[] = {
        {"a path around something", true, {FVector(100.0, 0.0, 0.0), FVector(500.0, 300.0, 0.0), Goal},
         {FVector(100.0, 0.0, 0.0), FVector(500.0, 300.0, 0.0), Goal}},
        {"one point: the straight line", true, {FVector(100.0, 0.0, 0.0)}, {FVector(100.0, 0.0, 0.0), Goal}},
        {"no path: the straight line", false, {}, {FVector(100.0, 0.0, 0.0), Goal}},
    };
    // Runs on across the cases because they share one proxy. The second and third cases both end
    // in the same straight line, yet the version still goes from 2 to 3: each build counts, even
    // when its points equal the last ones.
    int32 Version = 0;
    for (const FCase& Case : Cases)
    {
        NavData->bHasPath = Case.bHasPath;
        NavData->Points = Case.Found;
        Proxy->Server_BuildPath(Character, Goal);
        EXPECT_EQ(Proxy->ReplicatedPathPoints, Case.Expected) << Case.Label;
        EXPECT_EQ(SplinePoints(Proxy), Case.Expected) << Case.Label;
        EXPECT_EQ(Proxy->PathVersion, ++Version) << Case.Label;
        EXPECT_EQ(NavData->LastQuerier, Character) << Case.Label;
    }
}

TEST_F(FSplineActorProxyTest, EachChangeCountsAndAnEmptyPathClearsTheSpline)
{
    // No frame runs between the calls, so the character has not moved and both paths start at
    // (100, 0, 0). The second build replaces the first path rather than adding to it, leaving two
    // points, not four.
    Proxy->Server_BuildPath(Character, FVector(900.0, 0.0, 0.0));
    Proxy->Server_BuildPath(Character, FVector(0.0, 700.0, 0.0));
    EXPECT_EQ(Proxy->PathVersion, 2);
    EXPECT_EQ(SplinePoints(Proxy), (TArray<FVector>{FVector(100.0, 0.0, 0.0), FVector(0.0, 700.0, 0.0)}));
    // An empty array is a valid request, not a refused one: it raises the version from 2 to 3 and
    // removes the spline's points.
    Proxy->Server_SetPathPoints({});
    EXPECT_EQ(Proxy->PathVersion, 3);
    EXPECT_EQ(Proxy->SplineComponent->GetNumberOfSplinePoints(), 0);
}

TEST_F(FSplineActorProxyTest, PointsFromAClientAreCappedAndMustBeFinite)
{
    // A known good path first, so that a refusal can be seen to leave the old points, spline and
    // version as they were instead of clearing them.
    const TArray<FVector> Kept{FVector(1.0, 2.0, 3.0), FVector(4.0, 5.0, 6.0)};
    Proxy->Server_SetPathPoints(Kept);
    ASSERT_EQ(Proxy->PathVersion, 1);
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const double Inf = std::numeric_limits<double>::infinity();
    TArray<FVector> TooMany;
    // Every point here is finite, so only the count can be the reason for refusing.
    TooMany.Init(FVector(1.0), ARZ_SplineActorProxy::MaxPathPoints + 1);
    struct FCase
    {
        const char* Label;
        TArray<FVector> Points;
    };
    // The bad values sit in different places: NaN in the X of the second point, infinity in the Z
    // of the first. A check of only the first point, or of only one component, would let one of
    // them through.
    const FCase Refused[] = {
        {"one point too many", TooMany},
        {"a NaN", {FVector(0.0), FVector(NaN, 0.0, 0.0)}},
        {"an infinity", {FVector(0.0, 0.0, -Inf)}},
    };
    for (const FCase& Case : Refused)
    {
        // A new capture for each case, so a warning logged for an earlier one cannot satisfy this
        // check.
        FLogCapture Log;
        Proxy->Server_SetPathPoints(Case.Points);
        EXPECT_EQ(Proxy->ReplicatedPathPoints, Kept) << Case.Label;
        EXPECT_EQ(SplinePoints(Proxy), Kept) << Case.Label;
        EXPECT_EQ(Proxy->PathVersion, 1) << Case.Label;
        EXPECT_TRUE(Log.Contains(TEXT("refused"), ELogVerbosity::Warning)) << Case.Label;
    }
    TArray<FVector> Most;
    // Exactly the limit, to catch an off-by-one in the comparison. The version becomes 2 because
    // the three refusals above did not count.
    Most.Init(FVector(2.0), ARZ_SplineActorProxy::MaxPathPoints);
    Proxy->Server_SetPathPoints(Most);
    EXPECT_EQ(Proxy->PathVersion, 2) << "the cap itself is allowed";
    EXPECT_EQ(Proxy->SplineComponent->GetNumberOfSplinePoints(), ARZ_SplineActorProxy::MaxPathPoints);
}

TEST_F(FSplineActorProxyTest, OnlyTheOwnersOwnCharacterGetsAPath)
{
    // No controller possesses this character, so it is not the one the proxy's owner controls.
    ACharacter* Stranger = Session->Server()->SpawnActor<ACharacter>(ACharacter::StaticClass(), FVector(5000.0, 0.0, 0.0), FRotator::ZeroRotator);
    Proxy->Server_BuildPath(Stranger, FVector(900.0, 0.0, 0.0));
    Proxy->Server_BuildPath(nullptr, FVector(900.0, 0.0, 0.0));
    // The character is the right one here, so the NaN goal alone must stop the build.
    Proxy->Server_BuildPath(Character, FVector(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0));
    EXPECT_EQ(Proxy->PathVersion, 0);
    EXPECT_TRUE(Proxy->ReplicatedPathPoints.IsEmpty());

    // The client asks through its own copy: for its own character it gets the path, for another
    // it gets nothing.
    ARZ_SplineActorProxy* Copy = nullptr;
    ACharacter* Own = nullptr;
    ACharacter* Other = nullptr;
    // All three copies are needed before asking. Without a copy of the stranger, the call below
    // would pass null and test a different refusal.
    ASSERT_TRUE(Session->TickUntil([&] {
        Copy = Session->FindClientCopy(0, Proxy);
        Own = Session->FindClientCopy(0, Character);
        Other = Session->FindClientCopy(0, Stranger);
        return Copy && Own && Other;
    }));
    Copy->Server_BuildPath(Other, FVector(900.0, 0.0, 0.0));
    // A refusal changes nothing that could be waited for, so a fixed ten frames give the request
    // time to reach the server before the version is checked.
    Session->Tick(10);
    EXPECT_EQ(Proxy->PathVersion, 0) << "another player's or nobody's character";
    Copy->Server_BuildPath(Own, FVector(900.0, 0.0, 0.0));
    // Watches the server's proxy, not the client's copy, because the path is built there once the
    // request arrives.
    ASSERT_TRUE(Session->TickUntil([&] { return Proxy->PathVersion == 1; }));
    // The character falls while the frames run: the path starts where it stood, under (100, 0).
    ASSERT_EQ(Proxy->ReplicatedPathPoints.Num(), 2);
    // X and Y are compared with a small tolerance and Z is left out, since the height depends on
    // how many frames have run. The goal is not affected by the fall and must match exactly.
    EXPECT_NEAR(Proxy->ReplicatedPathPoints[0].X, 100.0, 1e-6) << *Proxy->ReplicatedPathPoints[0].ToString();
    EXPECT_NEAR(Proxy->ReplicatedPathPoints[0].Y, 0.0, 1e-6);
    EXPECT_EQ(Proxy->ReplicatedPathPoints[1], FVector(900.0, 0.0, 0.0));
}
