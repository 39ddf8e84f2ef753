#include "Revel/RZ_RevelSubsystem.h"

#include "Engine/StreamableManager.h"
#include "Engine/World.h"
#include "Data/TarnwickPrimaryAssetFunctionLibrary.h"
#include "Revel/RZ_RevelMemberListComponent.h"
#include "DeveloperSettings/RZ_RevelDeveloperSettings.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ARZ_RevelSubsystemActor);

IMPLEMENT_CLASS(URZ_RevelSubsystem)
    .Property("RevelActor", &ThisClass::RevelActor, CPF_Transient);

IMPLEMENT_CLASS(URZ_RevelMemberListComponent)
    .Property("RevelIdToObjectMap", &ThisClass::RevelIdToObjectMap)
    .Function("GetCount", &ThisClass::GetCount, FUNC_BlueprintCallable | FUNC_BlueprintPure);

namespace
{
UClass* AsRevelActorClass(UObject* Object)
{
    UClass* Class = Cast<UClass>(Object);
    return Class && Class->IsChildOf(ARZ_RevelSubsystemActor::StaticClass()) ? Class : nullptr;
}
}

void URZ_RevelSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    LoadRevelActorClass();
    Super::Initialize(Collection);
}

void URZ_RevelSubsystem::LoadRevelActorClass()
{
    if (RevelActor.Get()) return;
    const URZ_RevelDeveloperSettings* Settings = URZ_RevelDeveloperSettings::Get();
    const TSoftClassPtr<UObject> Configured(Settings ? Settings->RevelActor.ToSoftObjectPath() : FSoftObjectPath());
    if (UClass* Loaded = AsRevelActorClass(Configured.Get()))
    {
        RevelActor = Loaded;
        return;
    }
    RevelActorLoadHandle.reset();
    UTarnwickPrimaryAssetFunctionLibrary::LoadSoftObjectPointerAsset(RevelActorLoadHandle, Configured,
                                                                     FStreamableDelegate::CreateUObject(this, &URZ_RevelSubsystem::OnRevelActorLoaded));
}

void URZ_RevelSubsystem::OnRevelActorLoaded()
{
    UObject* Loaded = RevelActorLoadHandle ? RevelActorLoadHandle->GetLoadedAsset() : nullptr;
    RevelActor = AsRevelActorClass(Loaded);
    if (!RevelActor.Get())
    {
        UE_LOG(LogTarnwick, Warning, TEXT("URZ_RevelSubsystem::OnRevelActorLoaded: no Revel actor class was loaded from %s."),
               *URZ_RevelDeveloperSettings::Get()->RevelActor.ToSoftObjectPath().ToString());
        return;
    }
    if (!GetActor() && RZ_IsGameWorldType(GetWorld())) SpawnSubsystemActor();
}
