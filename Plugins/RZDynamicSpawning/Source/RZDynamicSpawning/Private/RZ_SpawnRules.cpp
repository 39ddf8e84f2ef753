/*
 * Registers the spawn rule types for reflection and supplies the base behaviour of the replaceable
 * ones. Scalers and conditions find out at construction whether a script class overrides their
 * event, and each call then goes either to that event or to the native virtual. A spawn handler
 * finishes a request through NotifyActorSpawned, which tells script first and the requester
 * second.
 */
#include "RZ_SpawnRules.h"

#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "RZ_ActorArchetypeSettings.h"
#include "RZ_ActorTypeSettings.h"
#include "RZ_ProximitySpawnManager.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_BudgetScaleContext)
    .Property("Cell", &FRZ_BudgetScaleContext::Cell)
    .Property("ActorTypeSettings", &FRZ_BudgetScaleContext::ActorTypeSettings)
    .Property("ArchetypeSettings", &FRZ_BudgetScaleContext::ArchetypeSettings)
    .Property("World", &FRZ_BudgetScaleContext::World)
    .Property("PlayersInCell", &FRZ_BudgetScaleContext::PlayersInCell)
    .Property("TotalPlayers", &FRZ_BudgetScaleContext::TotalPlayers);

IMPLEMENT_STRUCT(FRZ_SpawnConditionEvaluationContext)
    .Property("SpawnLocation", &FRZ_SpawnConditionEvaluationContext::SpawnLocation)
    .Property("ArchetypeSettings", &FRZ_SpawnConditionEvaluationContext::ArchetypeSettings)
    .Property("ActorController", &FRZ_SpawnConditionEvaluationContext::ActorController);

// OnSpawned is not listed, so the requester's callback is no part of what reflection sees of a
// request.
IMPLEMENT_STRUCT(FRZ_ActorSpawnRequest)
    .Property("ActorArchetypeSettings", &FRZ_ActorSpawnRequest::ActorArchetypeSettings)
    .Property("SpawnLocation", &FRZ_ActorSpawnRequest::SpawnLocation)
    .Property("BudgetEntryHandle", &FRZ_ActorSpawnRequest::BudgetEntryHandle)
    .Property("BudgetEntry", &FRZ_ActorSpawnRequest::BudgetEntry);

IMPLEMENT_CLASS(URZ_ActorBudgetProvider).Abstract();

IMPLEMENT_CLASS(URZ_BudgetScaler)
    .Abstract()
    .Event("ReceiveOnGetScale", &ThisClass::ReceiveOnGetScale, FUNC_Protected | FUNC_Const, {{TEXT("Context")}});

IMPLEMENT_CLASS(URZ_SpawnCondition)
    .Abstract()
    .Event("ReceiveOnEvaluateCondition", &ThisClass::ReceiveOnEvaluateCondition, FUNC_Protected | FUNC_Const, {{TEXT("EvaluationContext")}});

// The instanced flag lets each collection hold condition objects of its own instead of sharing
// assets.
IMPLEMENT_CLASS(URZ_SpawnConditionCollection)
    .Abstract()
    .Property("SpawnConditions", &ThisClass::SpawnConditions, CPF_Edit | CPF_InstancedReference);

IMPLEMENT_CLASS(URZ_SpawnPointResolver).Abstract();

IMPLEMENT_CLASS(URZ_ActorSpawnHandler)
    .Abstract()
    .Event("ReceiveActorSpawned", &ThisClass::ReceiveActorSpawned, FUNC_Protected | FUNC_Const,
           {{TEXT("OriginalRequest")}, {TEXT("SpawnedActor")}});

namespace
{
// Whether Object's class is a class made at run time (a script class, or a class content brings)
// in which a class other than NativeBase declares Event.
bool ImplementsScriptEvent(const UObject& Object, const UClass* NativeBase, const TCHAR* Event)
{
    const UClass* Class = Object.GetClass();
    // Purely native classes stop here: they override the virtual function, not the event. A native
    // class flagged as compiled from a blueprint still counts as script.
    if (!Class || (Class->IsNative() && !Class->HasAnyClassFlags(CLASS_CompiledFromBlueprint))) return false;
    const UFunction* Function = Class->FindFunctionByName(FName(Event));
    // The lookup also searches parent classes and so finds the base's own declaration; only an
    // owner other than NativeBase shows an override.
    return Function && Function->GetOwnerClass() != NativeBase;
}
}

void URZ_ActorBudgetProvider::ResolveCellBudget(FIntPoint Cell, URZ_ActorTypeSettings* ActorType, FOnProviderBudgetResolved OnResolved)
{
    // The base never answers: the delegate is released unrun.
    OnResolved.Unbind();
}

URZ_BudgetScaler::URZ_BudgetScaler()
{
    // GetClass already names the final class while a UObject is being constructed, so the base
    // constructor can settle this once for the object's life.
    bImplementsReceiveOnGetScale = ImplementsScriptEvent(*this, URZ_BudgetScaler::StaticClass(), TEXT("ReceiveOnGetScale"));
}

float URZ_BudgetScaler::GetScale(const FRZ_BudgetScaleContext& Context) const
{
    // A script override wins and the native OnGetScale is then not called. The const_cast is
    // needed because events are processed on a non-const object; the event itself is registered as
    // const.
    if (bImplementsReceiveOnGetScale) return ProcessEventWithArgs<float>(const_cast<URZ_BudgetScaler*>(this), FName(TEXT("ReceiveOnGetScale")), Context);
    return OnGetScale(Context);
}

URZ_SpawnCondition::URZ_SpawnCondition()
{
    bImplementsReceiveOnEvaluateCondition =
        ImplementsScriptEvent(*this, URZ_SpawnCondition::StaticClass(), TEXT("ReceiveOnEvaluateCondition"));
}

bool URZ_SpawnCondition::EvaluateCondition(const FRZ_SpawnConditionEvaluationContext& Context) const
{
    if (bImplementsReceiveOnEvaluateCondition)
    {
        return ProcessEventWithArgs<bool>(const_cast<URZ_SpawnCondition*>(this), FName(TEXT("ReceiveOnEvaluateCondition")), Context);
    }
    return OnEvaluateCondition(Context);
}

// Passes when no valid sub-condition fails, so an empty collection passes and null entries are
// ignored. With pass, fail, pass all three run and the result is false.
bool URZ_SpawnConditionCollection::OnEvaluateCondition(const FRZ_SpawnConditionEvaluationContext& Context) const
{
    bool bPassed = true;
    for (const URZ_SpawnCondition* Condition : SpawnConditions)
    {
        // Every sub-condition runs, even after one failed.
        if (IsValid(Condition) && !Condition->EvaluateCondition(Context)) bPassed = false;
    }
    return bPassed;
}

// A handler whose spawn failed can pass a null actor: the manager's callback then drops the record
// and frees its slot. Without any call, the handle stays pending until its record is torn down.
void URZ_ActorSpawnHandler::NotifyActorSpawned(const FRZ_ActorSpawnRequest& Request, AActor* SpawnedActor)
{
    ProcessEventWithArgs<void>(this, FName(TEXT("ReceiveActorSpawned")), Request, SpawnedActor);
    // Runs last because the manager's callback finishes the actor's spawning, or removes the
    // record, before it returns.
    Request.OnSpawned.ExecuteIfBound(SpawnedActor);
}
