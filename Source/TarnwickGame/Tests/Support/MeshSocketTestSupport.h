#pragma once

#include "Engine/StaticMesh.h"
#include "GameplayTagContainer.h"
#include "MeshSockets/RZ_MeshSocketTrackerComponent.h"
#include "MeshSockets/RZ_StaticMeshSocketComponent.h"
#include "UObject/Package.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/UObjectGlobals.h"

// Records the socket names of the entries a tracker announces.
class UMeshSocketTestListener : public UObject
{
    DECLARE_CLASS(UMeshSocketTestListener, UObject)

public:
    void OnStateChanged(const FMeshSocketStateEntry& Entry) { Announced.Add(Entry.SocketName); }
    TArray<FName> Announced;
};

// A listener bound to a tracker's announcement for the life of this value, kept from collection.
class FMeshSocketAnnouncements
{
public:
    explicit FMeshSocketAnnouncements(URZ_MeshSocketTrackerComponent* Tracker) : Listener(NewObject<UMeshSocketTestListener>())
    {
        Listener->AddToRoot();
        Tracker->OnMeshSocketStateChanged.AddDynamic(Listener, &UMeshSocketTestListener::OnStateChanged);
    }
    ~FMeshSocketAnnouncements() { Listener->RemoveFromRoot(); }
    FMeshSocketAnnouncements(const FMeshSocketAnnouncements&) = delete;
    FMeshSocketAnnouncements& operator=(const FMeshSocketAnnouncements&) = delete;

    const TArray<FName>& Names() const { return Listener->Announced; }
    int32 Num() const { return Listener->Announced.Num(); }

private:
    UMeshSocketTestListener* Listener;
};

// Meshes under /Game/SocketTest/, made by a loader hook when first asked for, and the socket
// states the mesh-socket tests set.
namespace MeshSocketTest
{
inline int32 AddMeshLoaderHook()
{
    return AddAssetLoaderHook([](UClass*, const FString& Path) -> UObject* {
        if (!Path.StartsWith(TEXT("/Game/SocketTest/"))) return nullptr;
        const FString Package = Path.Left(Path.Find(TEXT(".")));
        const FString Name = Path.Mid(Path.Find(TEXT(".")) + 1);
        return NewObject<UStaticMesh>(CreatePackage(*Package), FName(*Name), RF_Public);
    });
}

inline TSoftObjectPtr<UStaticMesh> Mesh(const TCHAR* Name)
{
    return TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(FString::Printf(TEXT("/Game/SocketTest/%s.%s"), Name, Name)));
}

// A set socket showing the mesh, with one type tag.
inline FMeshSocketState SetState(const TCHAR* MeshName)
{
    FMeshSocketState State;
    State.MeshAsset = Mesh(MeshName);
    State.TypeTags.AddTag(FGameplayTag::RequestGameplayTag(TEXT("UI.Layer.Modal")));
    State.bHasSocketSet = true;
    return State;
}

inline FString MeshName(const URZ_StaticMeshSocketComponent* Socket)
{
    return Socket->GetStaticMesh() ? Socket->GetStaticMesh()->GetName() : FString(TEXT("none"));
}
}
