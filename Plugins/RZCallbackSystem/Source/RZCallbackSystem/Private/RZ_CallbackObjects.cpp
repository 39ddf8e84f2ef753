/*
 * Decides whether a triggered callback reaches its listener. HandleCallback asks the virtual
 * ProcessTrigger and passes the payload on only after a true answer. The script base class answers
 * that and the descriptive queries by calling reflected events by name, so a script subclass can
 * override them; each name must match its registration below.
 */
#include "RZ_CallbackObjects.h"

#include "Engine/World.h"
#include "RZCallbackSystemLog.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_CallbackObjectInterface);
IMPLEMENT_CLASS(URZ_CallbackObjectTriggerBase).Abstract().Implements<URZ_CallbackObjectInterface, IRZ_CallbackObjectInterface>();
IMPLEMENT_CLASS(URZ_CallbackObjectAngelscriptBase)
    .Abstract()
    .Event("K2_ProcessCallback", &ThisClass::K2_ProcessCallback_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"WorldContext", "Payload"})
    .Event("K2_DescribeCallback", &ThisClass::K2_DescribeCallback_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"WorldContext"})
    .Event("K2_GetPayloadCategory", &ThisClass::K2_GetPayloadCategory_Implementation, FUNC_BlueprintEvent | FUNC_Const, {})
    .Event("K2_GetPayloadType", &ThisClass::K2_GetPayloadType_Implementation, FUNC_BlueprintEvent | FUNC_Const, {})
    .Event("K2_Validate", &ThisClass::K2_Validate_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"ValidationContext"});

bool URZ_CallbackObjectTriggerBase::ProcessTrigger(UWorld* World, const FInstancedStruct& Payload) const
{
    // A Fatal log ends the process, so a subclass has to override this; the return only satisfies
    // the signature.
    UE_LOG(LogRZCallbackSubsystem, Fatal, TEXT("Pure virtual not implemented (%s)"), TEXT("URZ_CallbackObjectTriggerBase::ProcessTrigger"));
    return false;
}

void URZ_CallbackObjectTriggerBase::HandleCallback(UWorld* World, const FInstancedStruct& Payload, const FRZ_OnCallbackTriggered& OnTriggered) const
{
    // ProcessTrigger comes first, so it runs even when no delegate is bound.
    if (ProcessTrigger(World, Payload) && OnTriggered.IsBound()) OnTriggered.Execute(Payload);
}

namespace
{
// Reflected calls take a non-const object, while the callers here are const methods. The events
// called on this are registered as FUNC_Const.
UObject* Mutable(const UObject* Object) { return const_cast<UObject*>(Object); }
}

bool URZ_CallbackObjectAngelscriptBase::ProcessTrigger(UWorld* World, const FInstancedStruct& Payload) const
{
    return ProcessEventWithArgs<bool>(Mutable(this), TEXT("K2_ProcessCallback"), static_cast<UObject*>(World), Payload);
}

FText URZ_CallbackObjectAngelscriptBase::DescribeCallback(const UObject* WorldContextObject) const
{
    return ProcessEventWithArgs<FText>(Mutable(this), TEXT("K2_DescribeCallback"), Mutable(WorldContextObject));
}

const UScriptStruct* URZ_CallbackObjectAngelscriptBase::GetPayloadType() const
{
    return ProcessEventWithArgs<UScriptStruct*>(Mutable(this), TEXT("K2_GetPayloadType"));
}

FGameplayTag URZ_CallbackObjectAngelscriptBase::GetPayloadCategory() const
{
    return ProcessEventWithArgs<FGameplayTag>(Mutable(this), TEXT("K2_GetPayloadCategory"));
}
