// What a client may ask of its path proxy: a path for its own pawn and a path of finite points within
// the limit. Anything else is refused and costs the client its connection; the control call works.

#include "AI/NavigationData.h"
#include "AI/NavigationSystem.h"
#include "AI/PathFollowingComponent.h"
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GAS/Tasks/RZ_SplineActorProxy.h"
#include "GameFramework/Character.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

// Navigation data whose every path is the one the test gives (none when unset).
class ASplineProxyTestNavData : public ANavigationData
{
    DECLARE_CLASS(ASplineProxyTestNavData, ANavigationData)

public:
    // Start, End and FilterClass play no part in the answer: a case picks the path by setting
    // bHasPath and Points beforehand. The querier is noted before the early return, so the case
    // without a path can check who asked as well.
    FNavPathSharedPtr FindPath(const FVector& Start, const FVector& End, UClass* FilterClass, const AActor* Querier) const override
    {
        LastQuerier = Querier;
        if (!bHasPath) return nullptr;
        return MakeShared<FNavigationPath>(Points);
    }
    bool bHasPath = false;
    TArray<FVector> Points;
    // Mutable because FindPath is const and still has to note who asked. The tests compare the
    // pointer and do not read through it.
    mutable const AActor* LastQuerier = nullptr;
};
IMPLEMENT_CLASS(ASplineProxyTestNavData);

namespace
{
// Points lie 10 units apart along X from the origin, so Line(3) gives X = 0, 10 and 20. All of
// them are finite, so a list made here tests the length alone until a case spoils one of its
// points.
TArray<FVector> Line(int32 Count)
{
    TArray<FVector> Points;
    for (int32 Index = 0; Index < Count; ++Index) Points.Add(FVector(10.0 * Index, 0.0, 0.0));
    return Points;
}

// The client's own gnome and another player's, both on the server, and the client's proxy.
struct FProxyCallWorld
{
    FNetTestSession Session;
    ACharacter* Mine = nullptr;
    ACharacter* Theirs = nullptr;
    ARZ_SplineActorProxy* OnServer = nullptr;
    ARZ_SplineActorProxy* OnClient = nullptr;
    ACharacter* MineOnClient = nullptr;
    ACharacter* TheirsOnClient = nullptr;

    // False means that the session was not ready, that a spawn failed or that the client's copies
    // did not turn up while ticking. The tests wrap the call in ASSERT_TRUE because they use the
    // pointers afterwards without checking them.
    bool Build()
    {
        if (!Session.IsReady()) return false;
        UWorld* Server = Session.Server();
        APlayerController* Controller = Session.ServerControllerOf(0);
        Mine = Server->SpawnActor<ACharacter>(ACharacter::StaticClass(), FVector(100.0, 0.0, 100.0), FRotator::ZeroRotator);
        Theirs = Server->SpawnActor<ACharacter>(ACharacter::StaticClass(), FVector(-300.0, 0.0, 100.0), FRotator::ZeroRotator);
        if (!Mine || !Theirs || !Controller) return false;
        // Possessing Mine is what sets the two characters apart. Theirs gets no controller here,
        // so for the client it is a pawn that is not its own.
        Controller->Possess(Mine);
        FActorSpawnParameters Parameters;
        // The owner goes in with the spawn. The proxy is relevant to its owner only, so without
        // one no copy would reach the client, and a client's server call needs an actor that its
        // own connection owns.
        Parameters.Owner = Controller;
        OnServer = Server->SpawnActor<ARZ_SplineActorProxy>(ARZ_SplineActorProxy::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator,
                                                            Parameters);
        // The copies are looked up again on each tick because they appear only once replication
        // has run. The last condition waits for the client's controller to know its pawn too,
        // which need not happen on the tick that brings the pawn's copy.
        return OnServer && Session.TickUntil([&] {
            OnClient = Session.FindClientCopy(0, OnServer);
            MineOnClient = Session.FindClientCopy(0, Mine);
            TheirsOnClient = Session.FindClientCopy(0, Theirs);
            return OnClient && MineOnClient && TheirsOnClient && Session.ClientController(0)->GetPawn() == MineOnClient;
        });
    }
    // Takes entry 0 without a check, so the server must still hold a connection when this is
    // called. The session's one client is the one meant.
    UNetConnection* ToClient() const { return Session.ServerDriver()->ClientConnections[0]; }
};
}

TEST(SplineProxyCalls, TheOwnersOwnPawnGetsItsPathFromTheServer)
{
    FProxyCallWorld World;
    ASSERT_TRUE(World.Build());
    // The calls go through OnClient and the checks read OnServer, so a pass means that the call
    // crossed the network. PathVersion is the signal to wait for: 0 before any path, 1 after this
    // call and 2 after Server_SetPathPoints further down.
    World.OnClient->Server_BuildPath(World.MineOnClient, FVector(500.0, 0.0, 100.0));
    ASSERT_TRUE(World.Session.TickUntil([&] { return World.OnServer->PathVersion == 1; }));
    // No navigation data is set in this test, and the path is the straight line: the pawn's place
    // and the goal. This is an ASSERT because the lines below index points 0 and 1.
    ASSERT_EQ(World.OnServer->ReplicatedPathPoints.Num(), 2);
    // From where the pawn stood when the call arrived (it may have fallen since).
    EXPECT_NEAR(World.OnServer->ReplicatedPathPoints[0].X, 100.0, 1e-3);
    EXPECT_NEAR(World.OnServer->ReplicatedPathPoints[0].Y, 0.0, 1e-3);
    EXPECT_TRUE(World.OnServer->ReplicatedPathPoints[1].Equals(FVector(500.0, 0.0, 100.0), 1e-3));
    // The sleeping proxy wakes for the change: the client gets the points back.
    ASSERT_TRUE(World.Session.TickUntil([&] { return World.OnClient->PathVersion == 1; }));
    EXPECT_EQ(World.OnClient->SplineComponent->GetNumberOfSplinePoints(), 2);

    // A list of exactly MaxPathPoints is taken, while the table of refused calls sends one point
    // more. Together the two tests hold the limit from both sides.
    World.OnClient->Server_SetPathPoints(Line(ARZ_SplineActorProxy::MaxPathPoints));
    ASSERT_TRUE(World.Session.TickUntil([&] { return World.OnServer->PathVersion == 2; }));
    EXPECT_EQ(World.OnServer->ReplicatedPathPoints.Num(), ARZ_SplineActorProxy::MaxPathPoints);
    // Checked first because ToClient reads entry 0, and a client that had been cut off would no
    // longer be in the list.
    ASSERT_EQ(World.Session.ServerDriver()->ClientConnections.Num(), 1);
    EXPECT_FALSE(World.ToClient()->IsClosed());
}

TEST(SplineProxyCalls, ABadCallIsRefusedAndTheClientCutOff)
{
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* Name;
        std::function<void(FProxyCallWorld&)> Call;
    } Cases[] = {
        {"another player's pawn", [](FProxyCallWorld& W) { W.OnClient->Server_BuildPath(W.TheirsOnClient, FVector(1.0, 2.0, 3.0)); }},
        {"a goal that is no number", [NaN](FProxyCallWorld& W) { W.OnClient->Server_BuildPath(W.MineOnClient, FVector(NaN, 0.0, 0.0)); }},
        {"too many points", [](FProxyCallWorld& W) { W.OnClient->Server_SetPathPoints(Line(ARZ_SplineActorProxy::MaxPathPoints + 1)); }},
        {"a point that is no number", [NaN](FProxyCallWorld& W) {
             // One coordinate of the middle point is spoiled. A check that looked at X alone, or
             // at the first and last points alone, would let this list through.
             TArray<FVector> Points = Line(3);
             Points[1].Z = NaN;
             W.OnClient->Server_SetPathPoints(Points);
         }},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Each case needs a world of its own, since a case ends with the client's connection
        // closed and the next could not call through it.
        FProxyCallWorld World;
        ASSERT_TRUE(World.Build());
        // Taken before the call: a closed connection leaves the server's list.
        const TWeakObjectPtr<UNetConnection> ToClient = World.ToClient();
        Case.Call(World);
        // Both outcomes count as cut off: the connection object is gone, or it still exists and is
        // closed. The weak pointer is tested first so that IsClosed is not called on an object
        // that has been destroyed.
        EXPECT_TRUE(World.Session.TickUntil([&] { return !ToClient.IsValid() || ToClient->IsClosed(); }, 120));
        // The version is still 0 and the list still empty, so a refused call leaves nothing
        // behind, not even the two good points of the last case.
        EXPECT_EQ(World.OnServer->PathVersion, 0);
        EXPECT_TRUE(World.OnServer->ReplicatedPathPoints.IsEmpty());
    }
}

TEST(SplineProxyCalls, TheServersOwnCallsNeedNoOwnerAndAnEmptyPathClearsTheSpline)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    // Spawned without an owner, unlike the proxy in FProxyCallWorld, so the calls below can only
    // be accepted for being the server's own.
    ARZ_SplineActorProxy* Proxy = Session.Server()->SpawnActor<ARZ_SplineActorProxy>();
    ASSERT_NE(Proxy, nullptr);
    EXPECT_TRUE(Proxy->bOnlyRelevantToOwner);
    EXPECT_EQ(Proxy->NetDormancy, DORM_DormantAll);
    ACharacter* Walker = Session.Server()->SpawnActor<ACharacter>(ACharacter::StaticClass(), FVector(7.0, 8.0, 9.0), FRotator::ZeroRotator);
    ASSERT_NE(Walker, nullptr);
    Proxy->Server_BuildPath(Walker, FVector(1.0, 1.0, 1.0));
    ASSERT_EQ(Proxy->PathVersion, 1) << "the server's own call needs no owner";
    EXPECT_TRUE(Proxy->ReplicatedPathPoints[0].Equals(FVector(7.0, 8.0, 9.0), 1e-3));
    // A null pawn is passed over: the version stays at 1 and the path from the call before is
    // kept.
    Proxy->Server_BuildPath(nullptr, FVector(1.0, 1.0, 1.0));
    EXPECT_EQ(Proxy->PathVersion, 1);
    // An empty list is a change and not a call to ignore, so the version rises from 1 to 2
    // although no points are left.
    Proxy->Server_SetPathPoints({});
    EXPECT_EQ(Proxy->PathVersion, 2);
    EXPECT_EQ(Proxy->SplineComponent->GetNumberOfSplinePoints(), 0) << "an empty array clears the path";
}

TEST(SplineProxyCalls, ANavigationPathIsTakenWhenItHasMoreThanOnePointAndFitsAPath)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    UWorld* Server = Session.Server();
    ARZ_SplineActorProxy* Proxy = Server->SpawnActor<ARZ_SplineActorProxy>();
    ACharacter* Walker = Server->SpawnActor<ACharacter>(ACharacter::StaticClass(), FVector(100.0, 0.0, 0.0), FRotator::ZeroRotator);
    ASplineProxyTestNavData* NavData = Server->SpawnActor<ASplineProxyTestNavData>();
    UNavigationSystemV1* Navigation = UNavigationSystemV1::GetCurrent(Server);
    ASSERT_TRUE(Proxy && Walker && NavData && Navigation);
    // Has to come before the first Server_BuildPath, since from here on the cases get their paths
    // from NavData.
    Navigation->SetDefaultNavDataInstance(NavData);
    // Read back from the actor so that the expected lists begin with the place the walker really
    // has; the arrays are compared for equality, without a tolerance.
    const FVector Start = Walker->GetActorLocation();
    const FVector Goal(900.0, 0.0, 0.0);
    struct FCase
    {
        const char* Label;
        bool bHasPath;
        TArray<FVector> Found;
        TArray<FVector> Expected;
    };
    const FCase Cases[] = {
        {"a path around something", true, {Start, FVector(500.0, 300.0, 0.0), Goal}, {Start, FVector(500.0, 300.0, 0.0), Goal}},
        {"one point: the straight line", true, {Start}, {Start, Goal}},
        {"no path: the straight line", false, {}, {Start, Goal}},
        {"longer than a path may be: the straight line", true, Line(ARZ_SplineActorProxy::MaxPathPoints + 1), {Start, Goal}},
    };
    // One proxy serves all four cases, so the count carries on from case to case and ends at 4. A
    // fallback to the straight line raises it just as a found path does.
    int32 Version = 0;
    for (const FCase& Case : Cases)
    {
        // Both fields are set in each round, so no case inherits the points or the flag of the one
        // before it.
        NavData->bHasPath = Case.bHasPath;
        NavData->Points = Case.Found;
        Proxy->Server_BuildPath(Walker, Goal);
        EXPECT_EQ(Proxy->ReplicatedPathPoints, Case.Expected) << Case.Label;
        EXPECT_EQ(Proxy->SplineComponent->GetWorldPoints(), Case.Expected) << Case.Label;
        EXPECT_EQ(Proxy->PathVersion, ++Version) << Case.Label;
        EXPECT_EQ(NavData->LastQuerier, Walker) << Case.Label << ": the character is the pathfinding context";
    }
}
