// Debug travel: a map position becomes a place to stand (a loaded floor, else the main voxel
// world's terrain) that the player's fast-travel component travels to.

#include "Async/TaskGraphInterfaces.h"
#include "Character/RZ_PlayerCameraManager.h"
#include "Components/BoxComponent.h"
#include "Components/CapsuleComponent.h"
#include "Engine/EngineLoop.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "Misc/QueuedThreadPool.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "Player/RZ_PlayerFastTravelComponent.h"
#include "Providers/RZ_GameWorldDebugActions.h"
#include "Providers/RZ_GameWorldDebugTravel.h"
#include "TempSavedFolder.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelAssets.h"
#include "VoxelTerrain.h"
#include "VoxelWorld.h"

#include <gtest/gtest.h>

namespace
{
// Starts a real engine loop with a local player and asks for quick travels to map positions,
// recording what the callback reports. A request that finds a floor is answered inside the call;
// one that needs the terrain height is answered some frames later, so those tests run
// FramesUntilAnswered first. The two actors here supply the shapes involved: a capsule pawn to
// move and a box that serves as floor or obstacle. The tests share the Answer record and replace
// it before a further request, since both the frame loop and the checks rely on its call count.
class ATwTravelPawn : public APawn
{
    DECLARE_CLASS(ATwTravelPawn, APawn)

public:
    ATwTravelPawn()
    {
        Capsule = CreateDefaultSubobject<UCapsuleComponent>(TEXT("Capsule"));
        // Radius 34 and half-height 88 enter the expected heights and the "Capsule blocked"
        // message below; a change here has to be made there too.
        Capsule->SetCapsuleSize(34.0f, 88.0f);
        // As the root, the capsule's centre is the pawn's location, so a pawn on a floor at 0 has
        // its location at 88 or above.
        RootComponent = Capsule.Get();
    }
    TObjectPtr<UCapsuleComponent> Capsule;
};

class ATwTravelGround : public AActor
{
    DECLARE_CLASS(ATwTravelGround, AActor)

public:
    ATwTravelGround()
    {
        Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
        RootComponent = Box.Get();
    }
    TObjectPtr<UBoxComponent> Box;
};

struct FTravelAnswer
{
    // Counted and not just flagged, so that a second answer to the same request shows up.
    int32 Calls = 0;
    bool bSuccess = false;
    FString Message;
};
}
IMPLEMENT_CLASS(ATwTravelPawn).Property("Capsule", &ThisClass::Capsule);
IMPLEMENT_CLASS(ATwTravelGround).Property("Box", &ThisClass::Box);

// A playing game world with the local player's controller, a capsule pawn it possesses high above
// the origin and its fast-travel component.
class FDebugTravelTest : public ::testing::Test
{
protected:
    // The order matters: the loop makes the world and game instance, the local player brings the
    // controller, and only then can a pawn be possessed and the component be attached to that
    // controller.
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        World = Loop.GetWorld();
        ASSERT_NE(World, nullptr);
        FString Error;
        ULocalPlayer* Player = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
        ASSERT_NE(Player, nullptr) << *Error;
        Controller = Player->PlayerController;
        ASSERT_NE(Controller, nullptr);
        // Starts far from every destination used in the tests, so that a pawn which did not move
        // is easy to tell.
        Pawn = SpawnPawn(FVector(0.0, 0.0, 5000.0));
        Controller->Possess(Pawn);
        FastTravel = NewObject<URZ_PlayerFastTravelComponent>(Controller);
        FastTravel->PlayerController = Controller;
        FastTravel->RegisterComponent();
        Actions = World->GetSubsystem<URZ_GameWorldDebugActions>();
        ASSERT_NE(Actions, nullptr);
    }
    void TearDown() override { Loop.Exit(); }

    ATwTravelPawn* SpawnPawn(const FVector& Location)
    {
        return World->SpawnActor<ATwTravelPawn>(ATwTravelPawn::StaticClass(), Location, FRotator::ZeroRotator);
    }
    // TopZ is the height of the walkable surface, not of the actor. With TopZ 0 the centre lies at
    // -50 and the box reaches from -100 to 0.
    ATwTravelGround* AddGround(double X, double Y, double TopZ, double HalfSize = 500.0)
    {
        ATwTravelGround* Ground = World->SpawnActor<ATwTravelGround>(ATwTravelGround::StaticClass(), FVector(X, Y, TopZ - 50.0), FRotator::ZeroRotator);
        Ground->Box->SetBoxExtent(FVector(HalfSize, HalfSize, 50.0));
        return Ground;
    }
    // A voxel world whose terrain is queried on its last layer but has no collision, so no floor is
    // found over it.
    AVoxelWorld* AddTerrain(bool bMainWorld = true)
    {
        UVoxelLayerStack* Stack = NewObject<UVoxelLayerStack>(World);
        UVoxelLayer* Base = NewObject<UVoxelLayer>(Stack);
        UVoxelLayer* Top = NewObject<UVoxelLayer>(Stack);
        // Lifts the last layer well above the first, which keeps its defaults, so that a height
        // taken from the wrong layer is noticed.
        Top->BaseHeight = 1000.0f;
        Top->Amplitude = 400.0f;
        Stack->Layers = {Base, Top};
        // Spawning is deferred so that the layer stack and the tag are in place before the actor
        // finishes spawning.
        AVoxelWorld* Terrain = World->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform());
        Terrain->LayerStack = Stack;
        if (bMainWorld) Terrain->Tags.Add(FName(TEXT("MainWorld")));
        Terrain->FinishSpawning(FTransform());
        // Finishing the spawn may already have created the runtime; it is created here only if
        // not.
        if (!Terrain->IsRuntimeCreated()) Terrain->CreateRuntime();
        World->SetCollisionTerrain(Terrain, nullptr);
        return Terrain;
    }
    // The return value only says whether the request was taken on. Whether it succeeded is in
    // Answer, which the callback may fill during this call or in a later frame.
    bool Travel(const FVector2D& Destination, bool bSkipLoading = true)
    {
        return Actions->RequestQuickTravel(Controller, Destination, bSkipLoading, [this](bool bSuccess, const FString& Message) {
            ++Answer.Calls;
            Answer.bSuccess = bSuccess;
            Answer.Message = Message;
        });
    }
    // Frames until the travel is answered (at most Limit): the terrain query runs on the pool and
    // answers on the game thread at a frame's start, so each frame first lets the pool finish.
    void FramesUntilAnswered(int32 Limit = 10)
    {
        // Runs no frame at all if Answer already holds a call, so a test must clear it before a
        // further request. Reaching Limit is no error here; the caller checks Calls.
        for (int32 Index = 0; Index < Limit && Answer.Calls == 0; ++Index)
        {
            if (GThreadPool) GThreadPool->WaitForIdle();
            Loop.Tick(1.0f / 30.0f);
        }
    }

    // Declared before the loop, so the folder is made first and removed only after the loop object
    // is gone.
    FTempSavedFolder Saved{"tw-debug-travel"};
    FEngineLoop Loop;
    UWorld* World = nullptr;
    APlayerController* Controller = nullptr;
    ATwTravelPawn* Pawn = nullptr;
    URZ_PlayerFastTravelComponent* FastTravel = nullptr;
    URZ_GameWorldDebugActions* Actions = nullptr;
    FTravelAnswer Answer;
};

TEST_F(FDebugTravelTest, OnlyAnAuthoritativeControllerWithPawnAndFastTravelComponentTravels)
{
    EXPECT_TRUE(Actions->CanQuickTravel(Controller));
    EXPECT_FALSE(Actions->CanQuickTravel(nullptr));

    Controller->UnPossess();
    EXPECT_FALSE(Actions->CanQuickTravel(Controller)) << "no pawn";
    EXPECT_FALSE(Travel(FVector2D(0.0, 0.0)));
    EXPECT_EQ(Answer.Calls, 0) << "a refused travel never answers";
    // Restored so that the next refusal can have only the missing component as its cause.
    Controller->Possess(Pawn);

    FastTravel->DestroyComponent();
    EXPECT_FALSE(Actions->CanQuickTravel(Controller)) << "no fast-travel component";
    EXPECT_FALSE(Travel(FVector2D(0.0, 0.0)));
    EXPECT_EQ(Answer.Calls, 0);
}

TEST_F(FDebugTravelTest, AFloorWithinReachTravelsAtOnceWithoutATerrainQuery)
{
    AddGround(20000.0, 0.0, 0.0);
    // Terrain is present as well, which shows that the floor is preferred and not merely the only
    // choice.
    AddTerrain();
    EXPECT_TRUE(Travel(FVector2D(20000.0, 0.0)));
    EXPECT_EQ(Answer.Calls, 1) << "answered before any frame";
    EXPECT_TRUE(Answer.bSuccess);
    EXPECT_EQ(Answer.Message, TEXT("Travel requested; arrival is not tracked."));
    // 0 for the floor, 88 for the half-height and 5 of clearance give 93.
    EXPECT_EQ(FastTravel->CurrentFastTravelLocation, FVector(20000.0, 0.0, 93.0)) << "the floor plus half-height plus clearance";
    EXPECT_EQ(Pawn->GetActorLocation(), FVector(20000.0, 0.0, 93.0)) << "the local player moves at once without fade";
}

TEST_F(FDebugTravelTest, SkippingTheLoadingTravelsWithoutFadeAndWaitOtherwiseWithBoth)
{
    AddGround(20000.0, 0.0, 0.0);
    ARZ_PlayerCameraManager* Camera = World->SpawnActor<ARZ_PlayerCameraManager>(ARZ_PlayerCameraManager::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    ASSERT_NE(Camera, nullptr);
    // The fade needs this camera manager.
    Controller->PlayerCameraManager = Camera;
    struct FCase
    {
        const char* Name;
        bool bSkipLoading;
        bool bFadePending;
        bool bMovedAtOnce;
    };
    const FCase Cases[] = {{"skip loading: no fade", true, false, true}, {"with loading: the camera fades out first", false, true, false}};
    for (const FCase& Case : Cases)
    {
        // Without the move back, the second case would start at the destination and look as if it
        // had moved at once.
        Pawn->SetActorLocation(FVector(0.0, 0.0, 5000.0));
        Answer = FTravelAnswer();
        ASSERT_TRUE(Travel(FVector2D(20000.0, 0.0), Case.bSkipLoading)) << Case.Name;
        EXPECT_TRUE(Answer.bSuccess) << Case.Name;
        EXPECT_EQ(Camera->HasPendingFadeCallback(), Case.bFadePending) << Case.Name;
        EXPECT_EQ(Pawn->GetActorLocation() == FVector(20000.0, 0.0, 93.0), Case.bMovedAtOnce) << Case.Name;
        // Let the request end before the next one.
        for (int32 Index = 0; Index < 200 && FastTravel->GetQueuedRequestCount() > 0; ++Index) Loop.Tick(1.0f / 30.0f);
        // The loop above also ends after 200 frames, about 6.7 seconds of game time, so this tells
        // a finished request from one that is stuck.
        EXPECT_EQ(FastTravel->GetQueuedRequestCount(), 0) << Case.Name;
        EXPECT_EQ(Pawn->GetActorLocation(), FVector(20000.0, 0.0, 93.0)) << Case.Name << ": moved once the fade ended";
    }
}

TEST_F(FDebugTravelTest, WithoutFloorTheMainTerrainIsQueriedAndThePawnStandsOnIt)
{
    AVoxelWorld* Terrain = AddTerrain();
    const TSharedPtr<const FVoxelTerrain> Snapshot = Terrain->GetTerrain();
    ASSERT_TRUE(Snapshot);
    // The expected height is asked from the terrain itself on the last layer, so the test does not
    // depend on the exact shape of the ground.
    const double Height = Snapshot->GetHeight(Terrain->LayerStack->Layers.Last(), 3000.0, -2000.0);
    EXPECT_TRUE(Travel(FVector2D(3000.0, -2000.0)));
    EXPECT_EQ(Answer.Calls, 0) << "answered when the query completes";
    FramesUntilAnswered();
    ASSERT_EQ(Answer.Calls, 1);
    EXPECT_TRUE(Answer.bSuccess) << *Answer.Message;
    EXPECT_EQ(Answer.Message, TEXT("Travel requested; arrival is not tracked."));
    // The spot tested first: the height of the last layer (not the collision's first), the
    // half-height 88 and 5 above; the teleport spot keeps that height, so the capsule is tested and
    // placed 5 above the spot.
    const double Expected = static_cast<double>(static_cast<float>(Height) + 88.0f) + 5.0 + 5.0;
    EXPECT_NEAR(FastTravel->CurrentFastTravelLocation.Z, Expected, 1e-3);
    EXPECT_EQ(FastTravel->CurrentFastTravelLocation.X, 3000.0);
    EXPECT_EQ(FastTravel->CurrentFastTravelLocation.Y, -2000.0);
    EXPECT_NEAR(Pawn->GetActorLocation().Z, Expected, 1e-3);
    EXPECT_GT(Height, 500.0) << "the top layer, not the base";
}

TEST_F(FDebugTravelTest, TheTerrainCasesThatFailSayWhy)
{
    struct FCase
    {
        const char* Name;
        int32 MainWorlds;
        bool bOtherWorld;
        // True when the answer must come within the call itself. No frames are run in this test,
        // so a queued answer would count as 0.
        bool bImmediate;
        const TCHAR* Message;
    };
    const FCase Cases[] = {
        {"no terrain at all", 0, false, true, TEXT("No loaded floor or MainWorld height layer at this map position.")},
        {"a voxel world not tagged MainWorld", 0, true, true, TEXT("No loaded floor or MainWorld height layer at this map position.")},
        {"two MainWorld terrains", 2, false, true, TEXT("More than one MainWorld terrain.")},
    };
    for (const FCase& Case : Cases)
    {
        TArray<AVoxelWorld*> Made;
        for (int32 Index = 0; Index < Case.MainWorlds; ++Index) Made.Add(AddTerrain(true));
        if (Case.bOtherWorld) Made.Add(AddTerrain(false));
        Answer = FTravelAnswer();
        // Being taken on is not success: the request returns true and the failure arrives through
        // the callback.
        EXPECT_TRUE(Travel(FVector2D(100.0, 100.0))) << Case.Name << ": taken on, and answered";
        EXPECT_EQ(Answer.Calls, Case.bImmediate ? 1 : 0) << Case.Name;
        EXPECT_FALSE(Answer.bSuccess) << Case.Name;
        EXPECT_EQ(Answer.Message, Case.Message) << Case.Name;
        // Terrains left standing would be counted in the next case and change its message.
        for (AVoxelWorld* Each : Made) Each->Destroy();
    }

    // A stack without layers is no height layer either.
    AVoxelWorld* Empty = AddTerrain();
    // The terrain keeps its tag and its stack; only the layers are gone, so the lookup fails on
    // the missing layer and not on the missing world.
    Empty->LayerStack->Layers.Reset();
    Answer = FTravelAnswer();
    Travel(FVector2D(100.0, 100.0));
    EXPECT_EQ(Answer.Message, TEXT("No loaded floor or MainWorld height layer at this map position."));
}

TEST_F(FDebugTravelTest, APlayerWhoChangedPawnsWhileTheQueryRanIsNotMoved)
{
    AddTerrain();
    ASSERT_TRUE(Travel(FVector2D(3000.0, 0.0)));
    ATwTravelPawn* Other = SpawnPawn(FVector(-500.0, 0.0, 5000.0));
    // The change comes between the request and its answer, so the pawn the travel was meant for is
    // no longer the controller's.
    Controller->Possess(Other);
    FramesUntilAnswered();
    ASSERT_EQ(Answer.Calls, 1);
    EXPECT_FALSE(Answer.bSuccess);
    EXPECT_EQ(Answer.Message, TEXT("Travel cancelled: player or world changed."));
    EXPECT_EQ(Other->GetActorLocation(), FVector(-500.0, 0.0, 5000.0));
    EXPECT_EQ(Pawn->GetActorLocation(), FVector(0.0, 0.0, 5000.0));
    // Still the zero vector, so the component never received a destination.
    EXPECT_EQ(FastTravel->CurrentFastTravelLocation, FVector::ZeroVector) << "nothing handed on";
}

TEST_F(FDebugTravelTest, ABlockedSpotOrCapsuleOverTheTerrainIsReportedWithItsPlace)
{
    AVoxelWorld* Terrain = AddTerrain();
    const double Height = Terrain->GetTerrain()->GetHeight(Terrain->LayerStack->Layers.Last(), 3000.0, 0.0);
    // Height and half-height are added as floats and only then widened, because the messages are
    // compared to three decimals. For a height of 1000 the spot is 1088 + 5 = 1093 and the capsule
    // is tested at 1098.
    const double Z = static_cast<double>(static_cast<float>(Height) + 88.0f) + 5.0;
    // A block over the standing place whose top lies beyond the floor search (so no floor is found
    // on it): from below the spot it blocks the spot itself; from 2 above the capsule's top at the
    // spot it lets the spot pass and blocks the capsule tested 5 higher.
    struct FCase
    {
        const char* Name;
        // Height of the block's underside. At the spot the capsule reaches from Z - 88 to Z + 88.
        // An underside at Z - 100 leaves it no room; one at Z + 90 clears it by 2, but the capsule
        // tested 5 higher reaches Z + 93 and runs 3 into the block.
        double Bottom;
        FString Message;
    };
    const FString Spot = FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), 3000.0, 0.0, Z);
    const FString Capsule = FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), 3000.0, 0.0, Z + 5.0);
    const FCase Cases[] = {
        {"the spot is blocked", Z - 100.0, FString::Printf(TEXT("No collision-free teleport spot near %s for %s."), *Spot, *Pawn->GetName())},
        {"the capsule is blocked", Z + 88.0 + 2.0, FString::Printf(TEXT("Capsule blocked at %s (radius=34.0, half-height=88.0)."), *Capsule)},
    };
    for (const FCase& Case : Cases)
    {
        constexpr double HalfHeight = 600000.0;
        // The actor's location is the box's centre, so half the height is added to put the
        // underside exactly at Bottom. The top then lies 1,200,000 above it.
        ATwTravelGround* Block = World->SpawnActor<ATwTravelGround>(ATwTravelGround::StaticClass(), FVector(3000.0, 0.0, Case.Bottom + HalfHeight),
                                                                    FRotator::ZeroRotator);
        Block->Box->SetBoxExtent(FVector(300.0, 300.0, HalfHeight));
        Answer = FTravelAnswer();
        ASSERT_TRUE(Travel(FVector2D(3000.0, 0.0))) << Case.Name;
        FramesUntilAnswered();
        ASSERT_EQ(Answer.Calls, 1) << Case.Name;
        EXPECT_FALSE(Answer.bSuccess) << Case.Name;
        EXPECT_EQ(Answer.Message, Case.Message) << Case.Name;
        EXPECT_EQ(FastTravel->CurrentFastTravelLocation, FVector::ZeroVector) << Case.Name << ": nothing handed on";
        // Removed before the next case, which needs the spot itself to be free.
        Block->Destroy();
    }
}

TEST_F(FDebugTravelTest, APendingTravelIsAnsweredOnceAlsoWhenItsQueryIsDropped)
{
    FRZ_TravelOptions Options;
    {
        // Dropped before its query completed.
        FRZ_PendingTerrainTravel Pending(Controller, Pawn, FVector2D(1.0, 2.0), Options, [this](bool bSuccess, const FString& Message) {
            ++Answer.Calls;
            Answer.bSuccess = bSuccess;
            Answer.Message = Message;
        });
    }
    // Complete was never called, so this one answer came from the destructor at the end of the
    // block.
    EXPECT_EQ(Answer.Calls, 1);
    EXPECT_FALSE(Answer.bSuccess);
    EXPECT_EQ(Answer.Message, TEXT("Travel cancelled: player or world changed."));

    Answer = FTravelAnswer();
    {
        FRZ_PendingTerrainTravel Pending(Controller, Pawn, FVector2D(1.0, 2.0), Options, [this](bool bSuccess, const FString& Message) {
            ++Answer.Calls;
            Answer.Message = Message;
        });
        Pending.Complete(FVoxelQueryResults());
        // The second call must have no effect: the first has already used up the answer.
        Pending.Complete(FVoxelQueryResults());
    }
    // Checked after the block has ended, so the count covers both calls and the destructor.
    EXPECT_EQ(Answer.Calls, 1) << "completed once, not answered again when destroyed";
    EXPECT_EQ(Answer.Message, TEXT("Terrain height query failed.")) << "a query without result";
}
