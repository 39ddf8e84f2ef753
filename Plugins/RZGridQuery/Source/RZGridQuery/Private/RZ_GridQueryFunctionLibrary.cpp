/*
 * Turns query results back into the actors they belong to, for Blueprint callers. Each item
 * carries a manager ID, the subsystem resolves it to a manager, and that manager's owner is the
 * actor; items that fail a step are dropped without an error.
 */
#include "RZ_GridQueryFunctionLibrary.h"

#include "GameFramework/Actor.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_GridQuerySubsystem.h"
#include "UObject/ReflectionBuilder.h"

#include <string>

IMPLEMENT_STRUCT(FIntArray).Property("Array", &ThisStruct::Array);

IMPLEMENT_CLASS(URZ_GridQueryFunctionLibrary)
    .Function("ConvertToActorArray", &URZ_GridQueryFunctionLibrary::ConvertToActorArray, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Static,
              {"WorldObjectContext", "InQueryItems"});

IMPLEMENT_CLASS(URZ_GridQueryDebugFunctionLibrary);

namespace
{
const URZ_GridQuerySubsystem* FindSubsystem(const UObject* WorldObjectContext)
{
    if (!IsValid(WorldObjectContext)) return nullptr;
    // A subsystem passed as its own context is used directly; other objects are resolved through
    // URZ_GridQuerySubsystem::Get.
    if (const URZ_GridQuerySubsystem* Subsystem = Cast<URZ_GridQuerySubsystem>(WorldObjectContext)) return Subsystem;
    const URZ_GridQuerySubsystem* Subsystem = URZ_GridQuerySubsystem::Get(WorldObjectContext);
    return IsValid(Subsystem) ? Subsystem : nullptr;
}
}

TArray<AActor*> URZ_GridQueryFunctionLibrary::ConvertToActorArray(const UObject* WorldObjectContext, const TArray<FRZ_GridQueryItem>& InQueryItems)
{
    // Declared before Scope so that the text behind c_str() outlives the trace event; it stays
    // empty while the CPU channel is off.
    std::string ScopeName;
    if (UE::Trace::CpuChannel.IsEnabled())
    {
        ScopeName = TCHAR_TO_UTF8(
            *FString::Printf(TEXT("%s Quantity: %i"), TEXT("URZ_GridQueryFunctionLibrary::ConvertToActorArray"), InQueryItems.Num()));
    }
    FCpuProfilerTrace::FEventScope Scope(ScopeName.c_str());
    TArray<AActor*> Actors;
    const URZ_GridQuerySubsystem* Subsystem = FindSubsystem(WorldObjectContext);
    if (!Subsystem) return Actors;
    for (const FRZ_GridQueryItem& Item : InQueryItems)
    {
        const UClass* ClassType = Item.ClassType.Get();
        // An item without a live class is dropped here, whereas GetActorsFromItems lets it through
        // to the owner lookup.
        if (!IsValid(ClassType) || !ClassType->IsChildOf(AActor::StaticClass())) continue;
        const URZ_GridQueryManager* Manager = Subsystem->GetManager(Item.ManagerID);
        if (!IsValid(Manager)) continue;
        AActor* Owner = Cast<AActor>(Manager->GetOwner());
        // One entry per item: an owner with three matching instances appears three times.
        if (IsValid(Owner) && !Owner->IsActorBeingDestroyed()) Actors.Add(Owner);
    }
    return Actors;
}
