/*
 * Tests how a registrar component puts a marker for its owning actor on the map manager, and how
 * that marker goes away again. The fixture builds a playing world whose game state owns the
 * manager, and adds one archetype for the Camp category. AddMarked then spawns an actor and
 * registers a registrar on it, which begins play at once. The tests take the handle the registrar
 * keeps and look it up in the manager to see whether a marker was made, adopted, kept or removed.
 */
#include "Components/SceneComponent.h"
#include "Engine/AssetManager.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/GameStateBase.h"
#include "Logging/LogCapture.h"
#include "MarkerTestSupport.h"
#include "RZ_MarkerRegistrarComponent.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

using namespace RZMarkerTesting;

// An actor with a place in the world.
class ARZTestMarkedActor : public AActor
{
    DECLARE_CLASS(ARZTestMarkedActor, AActor)

public:
    // An actor without a root component has no transform of its own, so the spawn location would
    // be lost and the marker tests would see the origin.
    ARZTestMarkedActor() { RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root")); }
};
IMPLEMENT_CLASS(ARZTestMarkedActor);

namespace
{
class FMarkerRegistrarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before AddArchetype below, which adds the archetype to the installed asset
        // manager.
        ASSERT_NE(UAssetManager::InstallAssetManager(), nullptr);
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("RegistrarMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        AGameStateBase* GameState = World->SpawnActor<AGameStateBase>();
        ASSERT_NE(GameState, nullptr);
        World->SetGameState(GameState);
        // No registrar is handed this manager; it has to find it by itself, which the first test
        // checks through CachedManager.
        Manager = NewObject<URZ_MapManager>(GameState, FName(TEXT("MapManager")));
        GameState->AddOwnedComponent(Manager);
        Manager->RegisterComponent();
        Camp = Tag(TEXT("Map.Marker.RegistrarCamp"));
        Archetype = AddArchetype(TEXT("AR_RegistrarCamp"), Camp);
    }

    void TearDown() override
    {
        // World can still be null here if an assertion stopped SetUp early. It is destroyed before
        // the asset manager is uninstalled, the reverse of the order in SetUp.
        if (World && IsValid(World)) World->DestroyWorld(false);
        UAssetManager::UninstallAssetManager();
        CollectGarbage();
    }

    // An actor at Location whose registrar (of Category, auto-registering or not) begins play with it.
    URZ_MarkerRegistrarComponent* AddMarked(const FVector& Location, const FGameplayTag& Category, bool bAutoRegister = true,
                                            bool bRemoveOnEndPlay = true)
    {
        ARZTestMarkedActor* Actor = World->SpawnActor<ARZTestMarkedActor>(ARZTestMarkedActor::StaticClass(), Location, FRotator::ZeroRotator);
        URZ_MarkerRegistrarComponent* Registrar = NewObject<URZ_MarkerRegistrarComponent>(Actor, FName(TEXT("Registrar")));
        Registrar->MarkerCategory = Category;
        Registrar->AutoRegisterMarker = bAutoRegister;
        Registrar->RemoveOnEndPlay = bRemoveOnEndPlay;
        Actor->AddOwnedComponent(Registrar);
        // The owner has already begun play, so registering the component also runs its BeginPlay,
        // where automatic registration happens. The three properties must be set before this line
        // to have an effect.
        Registrar->RegisterComponent();
        return Registrar;
    }

    FRZ_MapMarker MarkerOf(const URZ_MarkerRegistrarComponent* Registrar) const
    {
        FRZ_MapMarker Found;
        // ASSERT macros need a function that returns void, so a failed lookup is only recorded
        // here and the caller gets a default marker.
        EXPECT_TRUE(Manager->FindMarker(Registrar->GetActiveHandle(), Found));
        return Found;
    }

    UWorld* World = nullptr;
    URZ_MapManager* Manager = nullptr;
    URZ_MarkerArchetype* Archetype = nullptr;
    FGameplayTag Camp;
};
}

TEST_F(FMarkerRegistrarTest, BeginPlayRegistersTheOwnerAtItsPlaceWithTheArchetypesName)
{
    URZ_MarkerRegistrarComponent* Registrar = AddMarked(FVector(100.0, 200.0, 0.0), Camp);
    ASSERT_TRUE(Registrar->HasActiveHandle());
    EXPECT_EQ(Registrar->CachedManager.Get(), Manager);
    const FRZ_MapMarker Marker = MarkerOf(Registrar);
    EXPECT_EQ(Marker.Location, FVector(100.0, 200.0, 0.0));
    EXPECT_EQ(Marker.Rotation, FRotator::ZeroRotator);
    EXPECT_EQ(Marker.DisplayName.ToString(), TEXT("AR_RegistrarCamp"));
    EXPECT_EQ(Marker.CategoryTag, Camp);
    EXPECT_TRUE(Manager->PersistentMarkers.IsEmpty()) << "default markers are never persistent";

    URZ_MarkerRegistrarComponent* Manual = AddMarked(FVector::ZeroVector, Camp, false);
    EXPECT_FALSE(Manual->HasActiveHandle());
    // With AutoRegisterMarker off, RegisterFromDefaults refuses as well and returns a handle with
    // id 0. Such a registrar has to go through Register or TryReconnect.
    EXPECT_EQ(Manual->RegisterFromDefaults().Id, 0u);
}

TEST_F(FMarkerRegistrarTest, ARequestLocationNearZeroMeansTheOwnersLocation)
{
    struct FRow
    {
        const char* Name;
        FVector Requested;
        FVector Expected;
    };
    const FVector OwnerAt(10.0, 20.0, 30.0);
    // The rows lie on both sides of the cut-off: 0.00005 still counts as no location and gives
    // OwnerAt, while 0.0002 is taken as a place of its own. A request for exactly the world origin
    // therefore ends up at the owner.
    const FRow Rows[] = {
        {"zero", FVector::ZeroVector, OwnerAt},
        {"within the tolerance", FVector(0.0, 0.0, 0.00005), OwnerAt},
        {"past the tolerance", FVector(0.0, 0.0, 0.0002), FVector(0.0, 0.0, 0.0002)},
        {"a real place", FVector(-5.0, 0.0, 0.0), FVector(-5.0, 0.0, 0.0)},
    };
    for (const FRow& Row : Rows)
    {
        SCOPED_TRACE(Row.Name);
        URZ_MarkerRegistrarComponent* Registrar = AddMarked(OwnerAt, Camp, false);
        FRZ_RequestNewMarkerData Request;
        Request.Location = Row.Requested;
        Request.Rotation = FRotator(0.0, 30.0, 0.0);
        Request.DisplayName = FText::FromString(TEXT("Asked"));
        Request.IsPersistent = true;
        const FRZ_MarkerHandle Handle = Registrar->Register(Request);
        ASSERT_TRUE(Handle.IsValid());
        const FRZ_MapMarker Marker = MarkerOf(Registrar);
        EXPECT_EQ(Marker.Location, Row.Expected);
        // Only the location falls back to the owner. Yaw, name and persistence come from the
        // request in every row, also where its location was near zero.
        EXPECT_NEAR(Marker.Rotation.Yaw, 30.0, 1e-6);
        EXPECT_EQ(Marker.DisplayName.ToString(), TEXT("Asked"));
        EXPECT_TRUE(Manager->PersistentMarkers.Contains(Handle));
    }
}

TEST_F(FMarkerRegistrarTest, RegisteringAgainOrAdoptingNeverMakesASecondMarker)
{
    URZ_MarkerRegistrarComponent* Registrar = AddMarked(FVector::ZeroVector, Camp);
    const FRZ_MarkerHandle First = Registrar->GetActiveHandle();
    FLogCapture Capture;
    // The active handle wins over whatever the request holds, so even an empty request returns
    // First, with a warning.
    EXPECT_EQ(Registrar->Register(FRZ_RequestNewMarkerData()), First);
    EXPECT_TRUE(Capture.Contains(TEXT("already has an active marker handle. Returning existing handle instead of registering a new marker."),
                                 ELogVerbosity::Warning));
    EXPECT_EQ(Manager->GetMarkerCount(), 1);

    // A live existing handle is adopted; a stale one gives a fresh marker.
    URZ_MarkerRegistrarComponent* Adopter = AddMarked(FVector::ZeroVector, Camp, false);
    FRZ_RequestNewMarkerData Adopt;
    Adopt.ExistingHandle = First;
    // Two registrars now hold the same handle, while the manager still counts one marker.
    EXPECT_EQ(Adopter->Register(Adopt), First);
    EXPECT_EQ(Manager->GetMarkerCount(), 1);
    URZ_MarkerRegistrarComponent* Stale = AddMarked(FVector::ZeroVector, Camp, false);
    FRZ_RequestNewMarkerData Gone;
    // No marker here has this id. The stale id is not reused either: the new marker gets an id of
    // its own, and the count goes from 1 to 2.
    Gone.ExistingHandle.Id = 12345;
    const FRZ_MarkerHandle Fresh = Stale->Register(Gone);
    EXPECT_TRUE(Fresh.IsValid());
    EXPECT_NE(Fresh.Id, 12345u);
    EXPECT_EQ(Manager->GetMarkerCount(), 2);

    // Reconnecting takes a live handle only.
    URZ_MarkerRegistrarComponent* Reconnecting = AddMarked(FVector::ZeroVector, Camp, false);
    // A refused reconnect leaves the registrar without a handle and free to try again, so the
    // third call can succeed on the same component.
    EXPECT_FALSE(Reconnecting->TryReconnect(FRZ_MarkerHandle()));
    EXPECT_FALSE(Reconnecting->TryReconnect(FRZ_MarkerHandle{12345}));
    EXPECT_TRUE(Reconnecting->TryReconnect(Fresh));
    EXPECT_EQ(Reconnecting->GetActiveHandle(), Fresh);
}

TEST_F(FMarkerRegistrarTest, AClientsCopyMayReconnectToAMarkerItDidNotMake)
{
    // Only making markers needs the server; a client's copy adopts one that exists, say after a load.
    const FRZ_MarkerHandle Existing = AddMarked(FVector::ZeroVector, Camp)->GetActiveHandle();
    ASSERT_TRUE(Existing.IsValid());
    URZ_MarkerRegistrarComponent* OnClient = AddMarked(FVector::ZeroVector, Camp, false);
    // The role changes only after AddMarked has returned. Automatic registration is off, so no
    // marker was made while the owner still had authority.
    OnClient->GetOwner()->SetRole(ROLE_SimulatedProxy);
    EXPECT_TRUE(OnClient->TryReconnect(Existing));
    EXPECT_EQ(OnClient->GetActiveHandle(), Existing);
}

TEST_F(FMarkerRegistrarTest, RefusalsAndTheMissingNameAreReported)
{
    // Capturing starts before AddMarked because the error is logged while the registrar begins
    // play.
    FLogCapture Capture;
    URZ_MarkerRegistrarComponent* Unknown = AddMarked(FVector::ZeroVector, Tag(TEXT("Map.Marker.RegistrarNothing")));
    EXPECT_FALSE(Unknown->HasActiveHandle());
    EXPECT_TRUE(Capture.Contains(FString::Printf(TEXT("MarkerRegistrarComponent on %s: no archetype found for category Map.Marker.RegistrarNothing"),
                                                 *Unknown->GetOwner()->GetName()),
                                 ELogVerbosity::Error));

    // No name on the request or the archetype: the archetype's object name.
    Archetype->DisplayName = FText();
    URZ_MarkerRegistrarComponent* Nameless = AddMarked(FVector::ZeroVector, Camp);
    ASSERT_TRUE(Nameless->HasActiveHandle());
    EXPECT_EQ(MarkerOf(Nameless).DisplayName.ToString(), TEXT("AR_RegistrarCamp"));
    EXPECT_TRUE(Capture.Contains(TEXT("failed to determine display name for marker"), ELogVerbosity::Error));

    // A client's copy registers nothing.
    URZ_MarkerRegistrarComponent* OnClient = AddMarked(FVector::ZeroVector, Camp, false);
    OnClient->GetOwner()->SetRole(ROLE_SimulatedProxy);
    EXPECT_EQ(OnClient->Register(FRZ_RequestNewMarkerData()).Id, 0u);
    // RegisterFromDefaults also returns 0 when this flag is off. Turning it on leaves the role as
    // the reason for the refusal.
    OnClient->AutoRegisterMarker = true;
    EXPECT_EQ(OnClient->RegisterFromDefaults().Id, 0u);

    // Unregistering after the manager went only forgets the handle.
    const int32 Count = Manager->GetMarkerCount();
    // Clearing the cached pointer plays the part of a manager that is gone. Unregister does not
    // look for the manager again, so the marker stays and the count is unchanged.
    Nameless->CachedManager.Reset();
    Nameless->Unregister();
    EXPECT_FALSE(Nameless->HasActiveHandle());
    EXPECT_EQ(Manager->GetMarkerCount(), Count);
}

TEST_F(FMarkerRegistrarTest, TheMarkerLeavesWithItsOwnerUnlessTheWholeMapGoes)
{
    struct FRow
    {
        const char* Name;
        EEndPlayReason::Type Reason;
        bool bRemoveOnEndPlay;
        bool bMarkerStays;
    };
    // With RemoveOnEndPlay set, the reason decides: Destroyed and RemovedFromWorld take the marker
    // away, LevelTransition and Quit leave it. The second row clears the flag, and the marker
    // outlives even a destruction.
    const FRow Rows[] = {
        {"destroyed", EEndPlayReason::Destroyed, true, false},
        {"destroyed, kept on purpose", EEndPlayReason::Destroyed, false, true},
        {"streamed out", EEndPlayReason::RemovedFromWorld, true, false},
        {"level transition", EEndPlayReason::LevelTransition, true, true},
        {"quit", EEndPlayReason::Quit, true, true},
    };
    for (const FRow& Row : Rows)
    {
        SCOPED_TRACE(Row.Name);
        URZ_MarkerRegistrarComponent* Registrar = AddMarked(FVector::ZeroVector, Camp, true, Row.bRemoveOnEndPlay);
        const FRZ_MarkerHandle Handle = Registrar->GetActiveHandle();
        ASSERT_TRUE(Handle.IsValid());
        // Called on the component alone, so its actor is not destroyed and the row's reason is
        // passed in directly.
        Registrar->EndPlay(Row.Reason);
        EXPECT_EQ(Manager->HasMarker(Handle), Row.bMarkerStays);
    }

    // Streamed out and back in: one marker, not two.
    URZ_MarkerRegistrarComponent* Streamed = AddMarked(FVector(1.0, 2.0, 0.0), Camp);
    // Three of the rows left their markers behind, so with the one from Streamed this is 4.
    // RouteEndPlay brings it to 3 and the second AddMarked back to 4.
    const int32 Before = Manager->GetMarkerCount();
    Streamed->GetOwner()->RouteEndPlay(EEndPlayReason::RemovedFromWorld);
    AddMarked(FVector(1.0, 2.0, 0.0), Camp);
    EXPECT_EQ(Manager->GetMarkerCount(), Before);

    // A real destruction goes through the same path.
    URZ_MarkerRegistrarComponent* Doomed = AddMarked(FVector::ZeroVector, Camp);
    const FRZ_MarkerHandle DoomedHandle = Doomed->GetActiveHandle();
    // Destroy ends play before it returns, so the marker can be checked right away, without a
    // garbage collection.
    Doomed->GetOwner()->Destroy();
    EXPECT_FALSE(Manager->HasMarker(DoomedHandle));
}
