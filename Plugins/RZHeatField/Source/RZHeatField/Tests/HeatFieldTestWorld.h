/*
 * Builds the small game that the heat field tests run in: SetUp creates and starts a game world,
 * then makes a rooted volume and parameter collection that SpawnRenderer hands to the renderers it
 * spawns. Tests place the camera, add sources and tick the renderer, then look at the result
 * through Read on the collection or ReadField on the volume's texels. Rendering is done by queued
 * commands, so field reads and teardown flush the queue first.
 */
#pragma once

#include "Camera/PlayerCameraManager.h"
#include "Engine/TextureRenderTargetVolume.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/PlayerController.h"
#include "RZ_HeatFieldRenderState.h"
#include "RZ_HeatFieldRenderer.h"
#include "RZ_HeatSourceComponent.h"
#include "Kismet/KismetMaterialLibrary.h"
#include "Materials/MaterialParameterCollection.h"
#include "Rendering/RenderingThread.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

#include <vector>

// A playing world with a local viewer whose camera the test places, a heat volume and a collection
// with the heat field's two vectors, and helpers to add sources and read the field back.
class FHeatFieldTestWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("HeatFieldMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        Volume = NewObject<UTextureRenderTargetVolume>();
        // Rooted because the fixture's raw pointer does not keep the volume alive through a
        // garbage collection.
        Volume->AddToRoot();
        Collection = MakeCollection({TEXT("HeatFieldMin"), TEXT("HeatFieldParams")});
    }

    // Runs even when SetUp stopped at its assertion, hence the null checks. The world goes first,
    // since its actors use the volume; the flush then lets queued commands finish before the
    // objects lose their roots and are collected.
    void TearDown() override
    {
        if (World && IsValid(World)) World->DestroyWorld(false);
        FlushRenderingCommands();
        if (Volume) Volume->RemoveFromRoot();
        if (Collection) Collection->RemoveFromRoot();
        CollectGarbage();
    }

    static UMaterialParameterCollection* MakeCollection(std::initializer_list<const TCHAR*> VectorNames)
    {
        UMaterialParameterCollection* Made = NewObject<UMaterialParameterCollection>();
        Made->AddToRoot();
        for (const TCHAR* Name : VectorNames)
        {
            FCollectionVectorParameter Parameter;
            Parameter.ParameterName = FName(Name);
            Made->VectorParameters.Add(Parameter);
        }
        return Made;
    }

    // The local viewer, its camera placed at the location.
    void PlaceCamera(const FVector& Location)
    {
        // The viewer is made on the first call and reused, so later calls just move the view
        // target. A plain actor has no root component and so no place of its own; it gets one
        // before SetActorLocation is used.
        if (!Viewer)
        {
            Viewer = World->SpawnActor<APlayerController>(APlayerController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
            ASSERT_NE(Viewer, nullptr);
            ASSERT_NE(Viewer->PlayerCameraManager, nullptr);
            ViewTarget = World->SpawnActor<AActor>(AActor::StaticClass(), Location, FRotator::ZeroRotator);
            USceneComponent* Root = NewObject<USceneComponent>(ViewTarget);
            ViewTarget->SetRootComponent(Root);
            Root->RegisterComponent();
            Viewer->SetViewTarget(ViewTarget);
        }
        ViewTarget->SetActorLocation(Location);
        // The camera location is cached until the manager updates, so without this call the check
        // below would read the earlier place.
        Viewer->PlayerCameraManager->UpdateCamera(0.0f);
        ASSERT_EQ(Viewer->PlayerCameraManager->GetCameraLocation(), Location);
    }

    // Spawning is deferred so that the volume, the collection and the caller's settings are in
    // place before FinishSpawning completes construction.
    ARZ_HeatFieldRenderer* SpawnRenderer(TFunctionRef<void(ARZ_HeatFieldRenderer&)> Configure)
    {
        ARZ_HeatFieldRenderer* Renderer = World->SpawnActorDeferred<ARZ_HeatFieldRenderer>(ARZ_HeatFieldRenderer::StaticClass(), FTransform());
        Renderer->HeatVolume = Volume;
        Renderer->ParameterCollection = Collection;
        Configure(*Renderer);
        Renderer->FinishSpawning(FTransform());
        return Renderer;
    }
    ARZ_HeatFieldRenderer* SpawnRenderer()
    {
        return SpawnRenderer([](ARZ_HeatFieldRenderer&) {});
    }

    URZ_HeatSourceComponent* AddSource(const FVector& Location, float Radius, float Strength = 1.0f)
    {
        AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), Location, FRotator::ZeroRotator);
        URZ_HeatSourceComponent* Source = NewObject<URZ_HeatSourceComponent>(Owner);
        Source->Radius = Radius;
        Source->Strength = Strength;
        Owner->SetRootComponent(Source);
        Source->SetWorldLocation(Location);
        Source->RegisterComponent();
        return Source;
    }

    FLinearColor Read(const TCHAR* Name) const { return UKismetMaterialLibrary::GetVectorParameterValue(World, Collection, FName(Name)); }

    // The heat volume's cells after every queued render command has run.
    std::vector<float> ReadField() const
    {
        FlushRenderingCommands();
        const TSharedPtr<FRHITextureVolume> Texture = Volume->GameThread_GetRenderTargetResource()->GetTextureRHI();
        // A missing texture gives an empty vector, which a test can tell from a field of zeros.
        if (!Texture) return {};
        return std::vector<float>(Texture->GetTexels(), Texture->GetTexels() + Texture->GetNumTexels());
    }

    static int32 Cell(int32 I, int32 J, int32 K, int32 Resolution) { return (K * Resolution + J) * Resolution + I; }

    UWorld* World = nullptr;
    UTextureRenderTargetVolume* Volume = nullptr;
    UMaterialParameterCollection* Collection = nullptr;
    APlayerController* Viewer = nullptr;
    AActor* ViewTarget = nullptr;
};
