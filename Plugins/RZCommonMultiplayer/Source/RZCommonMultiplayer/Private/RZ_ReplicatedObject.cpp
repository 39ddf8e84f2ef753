/*
 * Gives a plain object the networking of the actor that contains it. The actor is found through
 * the outer chain and supplies the world and the net driver, while the question of where a
 * function runs is passed up outer by outer. Destroying the object marks it as garbage and then
 * raises an event.
 */
#include "RZ_ReplicatedObject.h"

#include "Engine/NetDriver.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "UObject/Package.h"

IMPLEMENT_ENUM(ERZ_ReplicationState)
    .Value("Replicates", ERZ_ReplicationState::Replicates)
    .Value("DoNotReplicate", ERZ_ReplicationState::DoNotReplicate);

UWorld* URZ_ReplicatedObject::GetWorld() const
{
    UObject* Outer = GetOuter();
    if (!Outer)
    {
        return nullptr;
    }
    // An object directly in a package has no actor above it, so the result is null unless the
    // package itself sits in a world.
    if (Cast<UPackage>(Outer))
    {
        return Cast<UWorld>(Outer->GetOuter());
    }
    const AActor* Owner = GetOwningActor();
    return Owner ? Owner->GetWorld() : nullptr;
}

void URZ_ReplicatedObject::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
    // Native subclasses list their own properties; script-defined classes have no replication list here.
    Super::GetLifetimeReplicatedProps(OutLifetimeProps);
}

int32 URZ_ReplicatedObject::GetFunctionCallspace(UFunction* Function, FFrame* Stack)
{
    if (HasAnyFlags(RF_ClassDefaultObject) || !IsSupportedForNetworking() || !GetOuter())
    {
        return UObject::GetFunctionCallspace(Function, Stack);
    }
    // If the outer is another replicated object, it asks its own outer in turn, until an actor
    // answers.
    return GetOuter()->GetFunctionCallspace(Function, Stack);
}

bool URZ_ReplicatedObject::CallRemoteFunction(UFunction* Function, void* Parms, FOutParmRec* /*OutParms*/, FFrame* /*Stack*/)
{
    // Without a net driver (standalone) the engine runs the call locally; with one it travels in
    // the owning actor's channel.
    AActor* Owner = GetOwningActor();
    UNetDriver* Driver = Owner ? Owner->GetNetDriver() : nullptr;
    if (!Driver)
    {
        return false;
    }
    Driver->ProcessRemoteFunction(Owner, Function, Parms, this);
    return true;
}

AActor* URZ_ReplicatedObject::GetOwningActor() const
{
    // Finds the nearest actor at any depth, so nested objects work too.
    return GetTypedOuter<AActor>();
}

void URZ_ReplicatedObject::DestroyObject()
{
    if (!IsValid(this))
    {
        return;
    }
    // Marked before the event, so a handler that calls DestroyObject again stops at the check
    // above and OnDestroyed is not raised twice.
    MarkAsGarbage();
    OnDestroyed();
}

void URZ_ReplicatedObject::OnDestroyed()
{
    ProcessEventWithArgs(this, TEXT("OnDestroyed"));
}

IMPLEMENT_CLASS(URZ_ReplicatedObject)
    .Property("ReplicationState", &ThisClass::ReplicationState, CPF_Edit | CPF_BlueprintVisible)
    .Function("DestroyObject", &ThisClass::DestroyObject, FUNC_BlueprintCallable | FUNC_BlueprintAuthorityOnly)
    .Function("GetOwningActor", &ThisClass::GetOwningActor, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Event("OnDestroyed", &ThisClass::OnDestroyed_Implementation, FUNC_None, {});
