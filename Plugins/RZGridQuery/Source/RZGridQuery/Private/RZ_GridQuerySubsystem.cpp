#include "RZ_GridQuerySubsystem.h"

#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "RZ_GridQueryFunctionLibrary.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_GridQueryItem)
    .Property("ClassType", &ThisStruct::ClassType)
    .Property("BoundingBox", &ThisStruct::BoundingBox)
    .Property("ManagerID", &ThisStruct::ManagerID)
    .Property("InstanceIndex", &ThisStruct::InstanceIndex);

IMPLEMENT_CLASS(URZ_GridQueryManager);

IMPLEMENT_CLASS(URZ_GridQuerySubsystem)
    .Function("GetManager", &ThisClass::GetManager, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"ManagerID"});

IMPLEMENT_CLASS(URZ_GridQueryFunctionLibrary)
    .Function("ConvertToActorArray", &URZ_GridQueryFunctionLibrary::ConvertToActorArray, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"WorldObjectContext", "Items"});

URZ_GridQuerySubsystem* URZ_GridQuerySubsystem::Get(const UObject* WorldContextObject)
{
    if (!IsValid(WorldContextObject)) return nullptr;
    UWorld* World = WorldContextObject->GetWorld();
    return World ? World->GetSubsystem<URZ_GridQuerySubsystem>() : nullptr;
}

URZ_GridQueryManager* URZ_GridQuerySubsystem::RegisterManager(UActorComponent* SourceComponent)
{
    if (!IsValid(SourceComponent)) return nullptr;
    URZ_GridQueryManager* Manager = NewObject<URZ_GridQueryManager>(this);
    Manager->SourceComponent = SourceComponent;
    Manager->ManagerID = NextManagerID++;
    Managers.Add(Manager->ManagerID, Manager);
    return Manager;
}

void URZ_GridQuerySubsystem::UnregisterManager(int32 ManagerID)
{
    Managers.Remove(ManagerID);
}

URZ_GridQueryManager* URZ_GridQuerySubsystem::GetManager(int32 ManagerID) const
{
    const TObjectPtr<URZ_GridQueryManager>* Found = Managers.Find(ManagerID);
    return Found ? Found->Get() : nullptr;
}

TArray<AActor*> URZ_GridQueryFunctionLibrary::ConvertToActorArray(const UObject* WorldObjectContext, const TArray<FRZ_GridQueryItem>& Items)
{
    TArray<AActor*> Actors;
    const URZ_GridQuerySubsystem* Subsystem = URZ_GridQuerySubsystem::Get(WorldObjectContext);
    if (!Subsystem) return Actors;
    for (const FRZ_GridQueryItem& Item : Items)
    {
        const URZ_GridQueryManager* Manager = Subsystem->GetManager(Item.ManagerID);
        const UActorComponent* Source = IsValid(Manager) ? Manager->GetSourceComponent() : nullptr;
        AActor* Owner = IsValid(Source) ? Source->GetOwner() : nullptr;
        if (IsValid(Owner)) Actors.AddUnique(Owner);
    }
    return Actors;
}
