#include "Save/RZ_GameSaveLoadObject.h"

#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "RZ_SaveSubsystem.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"
#include "World/RZ_WorldLifecycleSubsystem.h"

IMPLEMENT_CLASS(URZ_GameSaveLoadObject);

void URZ_GameSaveLoadObject::Initialize(UObject* WorldContextObject, const FString& SlotName, URZ_SaveLoadObject* InParentSaveLoadObject,
                                        const FString& InFolderName)
{
    Super::Initialize(WorldContextObject, SlotName, InParentSaveLoadObject, InFolderName);
    UGameInstance* GameInstance = Cast<UGameInstance>(WorldContextObject);
    if (!GameInstance)
    {
        UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
        GameInstance = World ? World->GetGameInstance() : nullptr;
    }
    const URZ_WorldLifecycleSubsystem* Lifecycle = URZ_WorldLifecycleSubsystem::Get(GameInstance);
    if (Lifecycle && URZ_WorldLifecycleSubsystem::IsValidWorldName(Lifecycle->GetWorldInfo().Name))
    {
        SetFolderName(Lifecycle->GetWorldInfo().Name);
    }
}

URZ_SaveLoadObject* NewGameSaveLoadObject(URZ_SaveSubsystem* SaveSubsystem, UObject* WorldContextObject,
                                          const FRZ_SaveFileInfo& SaveFileInfo, UClass* SaveObjectClass, UObject* Options)
{
    if (!SaveSubsystem || !SaveObjectClass || !SaveObjectClass->IsChildOf(URZ_SaveLoadObject::StaticClass())) return nullptr;
    URZ_SaveLoadObject* Object = Cast<URZ_SaveLoadObject>(NewObject<UObject>(SaveSubsystem, SaveObjectClass));
    if (!Object) return nullptr;
    // The options object carries nothing this save reads yet.
    (void)Options;
    Object->Initialize(WorldContextObject, SaveFileInfo.Name, nullptr, FString());
    return Object;
}
