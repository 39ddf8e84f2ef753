#pragma once

// A listen server's world with a map manager and a marker widget, for the tests of the game's marker features
// (the map's own, and the game's quest tracker vote).

#include "Components/CanvasPanel.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Map/Markers/RZ_GameMarkerFeatures.h"
#include "Map/Markers/RZ_GameMarkerPayloads.h"
#include "Markers/RZ_MarkerWidget.h"
#include "RZ_MapManager.h"
#include "StructUtils/InstancedStruct.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

namespace GameMarkerFeatureTest
{
inline TSoftObjectPtr<UTexture2D> Art(const TCHAR* Name)
{
    return TSoftObjectPtr<UTexture2D>(FSoftObjectPath(FString::Printf(TEXT("/Game/MarkerArt/%s.%s"), Name, Name)));
}

template <typename T>
inline FInstancedStruct Payload(const T& Value)
{
    return FInstancedStruct::Make(Value);
}
}

using GameMarkerFeatureTest::Payload;

// A listen server's world (so a controller is local only when it is the host's own), with a map
// manager on an actor and a marker widget whose features canvas takes the features' widgets.
class FGameMarkerFeatureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("GameMarkerFeatureMap")));
        World->SetNetMode(NM_ListenServer);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL(TEXT("GameMarkerFeatureMap")));
        World->BeginPlay();
        AActor* Holder = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        Manager = NewObject<URZ_MapManager>(Holder, FName(TEXT("MapManager")));
        Holder->AddOwnedComponent(Manager);
        Manager->RegisterComponent();
        Widget = NewObject<URZ_MarkerWidget>(Holder, FName(TEXT("MarkerWidget")));
        Widget->FeaturesCanvas = NewObject<UCanvasPanel>(Widget);
        Local = World->SpawnActor<APlayerController>(APlayerController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        Local->SetAsLocalPlayerController();
        Remote = World->SpawnActor<APlayerController>(APlayerController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        ASSERT_TRUE(Local->IsLocalController());
        ASSERT_FALSE(Remote->IsLocalController());
    }
    void TearDown() override
    {
        if (World && IsValid(World)) World->DestroyWorld(false);
        CollectGarbage();
    }
    template <typename T>
    T* Attached()
    {
        T* Feature = NewObject<T>(Manager);
        Feature->MarkerWidget = Widget;
        return Feature;
    }
    static FRZ_MapMarker MarkerWith(TArray<FInstancedStruct> Payloads)
    {
        FRZ_MapMarker Marker;
        Marker.Handle.Id = 7;
        Marker.Payloads = MoveTemp(Payloads);
        return Marker;
    }
    FRZ_MapMarker OwnedBy(APlayerController* Controller) const
    {
        FRZ_MarkerFeature_Icon_Payload Owner;
        Owner.OwningPlayerController = Controller;
        return MarkerWith({Payload(Owner)});
    }

    UWorld* World = nullptr;
    URZ_MapManager* Manager = nullptr;
    URZ_MarkerWidget* Widget = nullptr;
    APlayerController* Local = nullptr;
    APlayerController* Remote = nullptr;
};
