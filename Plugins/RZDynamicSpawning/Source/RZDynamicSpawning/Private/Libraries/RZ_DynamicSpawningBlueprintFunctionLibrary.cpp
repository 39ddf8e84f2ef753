/*
 * Lets Blueprints request the teardown of an actor through its record: the actor's record
 * component supplies the manager and the handle, and the manager does the rest.
 */
#include "Libraries/RZ_DynamicSpawningBlueprintFunctionLibrary.h"

#include "GameFramework/Actor.h"
#include "Logging/StructuredLog.h"
#include "RZDynamicSpawningLog.h"
#include "RZ_ActorRecord.h"
#include "RZ_ProximitySpawnManager.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_DynamicSpawningBlueprintFunctionLibrary)
    .Function("RequestActorTeardown", &ThisClass::RequestActorTeardown, FUNC_BlueprintCallable, {"Actor"});

void URZ_DynamicSpawningBlueprintFunctionLibrary::RequestActorTeardown(AActor* Actor)
{
    if (!IsValid(Actor) || Actor->IsActorBeingDestroyed()) return;
    if (const URZ_ActorRecordComponent* Component = Actor->FindComponentByClass<URZ_ActorRecordComponent>())
    {
        // If the manager is already gone nothing happens and nothing is logged; the warning below
        // is only for actors without a record component.
        if (URZ_ProximitySpawnManager* Manager = Component->Manager.Get()) Manager->TeardownActorRecord(Component->RecordHandle);
        return;
    }
    UE_LOGFMT(LogRZ_DynamicSpawningBlueprintFunctionLibrary, Warning, "RequestActorTeardown: Actor does not have an ActorRecordComponent. Actor: {0}",
              Actor->GetClass()->GetName());
}
