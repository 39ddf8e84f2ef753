#pragma once

#include "Components/InstancedStaticMeshComponent.h"
#include "Engine/Engine.h"
#include "Engine/EngineLoop.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/IConsoleManager.h"
#include "RZ_InteractionSubsystem.h"
#include "TempSavedFolder.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

// A running engine with an empty playing world, its own saved folder, and helpers that make
// meshes and foliage components of a few instances in a row.
class FInteractionWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        World = Loop.GetWorld();
        ASSERT_NE(World, nullptr);
        ASSERT_NE(GEngine, nullptr);
        GEngine->ClearOnScreenDebugMessages();
    }
    void TearDown() override { Loop.Exit(); }

    // A mesh with the given box around it, kept for the test.
    UStaticMesh* MakeMesh(const TCHAR* Name, const FVector& Extent = FVector(40.0, 40.0, 100.0))
    {
        UStaticMesh* Mesh = NewObject<UStaticMesh>(GetTransientPackage(), MakeUniqueObjectName(GetTransientPackage(), UStaticMesh::StaticClass(), FName(Name)));
        Mesh->BoundingBox = FBox(-Extent, Extent);
        Mesh->AddToRoot();
        Meshes.Add(Mesh);
        return Mesh;
    }
    // A component of Count instances of Mesh on an actor at Location, instance I at X = 100 * I.
    UInstancedStaticMeshComponent* MakeFoliage(UStaticMesh* Mesh, int32 Count, const FVector& Location = FVector(0.0, 0.0, 0.0))
    {
        AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), Location, FRotator::ZeroRotator);
        UInstancedStaticMeshComponent* Component = NewObject<UInstancedStaticMeshComponent>(Owner, FName(TEXT("Foliage")));
        Owner->SetRootComponent(Component);
        Component->RegisterComponent();
        Component->SetWorldLocation(Location);
        Component->SetStaticMesh(Mesh);
        for (int32 Instance = 0; Instance < Count; ++Instance) Component->AddInstance(FTransform(FVector(100.0 * Instance, 0.0, 0.0)));
        return Component;
    }
    URZ_InteractionSubsystem& Subsystem() { return *World->GetSubsystem<URZ_InteractionSubsystem>(); }

    void TickFrame() { Loop.Tick(1.0f / 30.0f); }

    std::string SavedPrefix = "rzinteraction-" + std::to_string(getpid());
    FTempSavedFolder Saved{SavedPrefix.c_str()};
    FEngineLoop Loop;
    UWorld* World = nullptr;

private:
    struct FMeshRoots
    {
        ~FMeshRoots()
        {
            for (UStaticMesh* Mesh : List)
            {
                Mesh->RemoveFromRoot();
                Mesh->MarkAsGarbage();
            }
        }
        void Add(UStaticMesh* Mesh) { List.Add(Mesh); }
        TArray<UStaticMesh*> List;
    };
    FMeshRoots Meshes;
};

// Sets a console variable for its lifetime and puts the earlier value back.
class FConsoleValueScope
{
public:
    FConsoleValueScope(IConsoleVariable* InVariable, const TCHAR* Value) : Variable(InVariable), Previous(InVariable->GetString())
    {
        Variable->Set(Value, ECVF_SetByCode);
    }
    ~FConsoleValueScope() { Variable->Set(*Previous, ECVF_SetByCode); }
    FConsoleValueScope(const FConsoleValueScope&) = delete;
    FConsoleValueScope& operator=(const FConsoleValueScope&) = delete;

private:
    IConsoleVariable* Variable;
    FString Previous;
};
