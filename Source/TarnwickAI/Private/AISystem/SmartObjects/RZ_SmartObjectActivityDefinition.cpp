/*
 * Describes an activity that a smart object slot can offer, and makes the URZ_ActivityContext that
 * stands for it at run time. The two events go out by name through ProcessEventWithArgs, so a
 * Blueprint override can answer in place of the matching _Implementation. GetWorld is answered
 * from the engine first and from the parent class otherwise.
 */
#include "AISystem/SmartObjects/RZ_SmartObjectActivityDefinition.h"

#include "AISystem/SmartObjects/RZ_ActivityContext.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "SmartObjectSlotValidationFilter.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(URZ_SmartObjectActivityDefinition)
    .Abstract()
    .Property("ActivityTag", &ThisClass::ActivityTag, CPF_Edit | CPF_BlueprintVisible)
    .Property("StateTree", &ThisClass::StateTree, CPF_Edit | CPF_BlueprintVisible)
    .Property("SmartObjectUserCapsuleParams", &ThisClass::SmartObjectUserCapsuleParams, CPF_Edit | CPF_BlueprintVisible)
    .Property("SmartObjectSlotValidationFilter", &ThisClass::SmartObjectSlotValidationFilter, CPF_Edit | CPF_BlueprintVisible)
    .Function("GetActivityTag", &ThisClass::GetActivityTag, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetStateTree", &ThisClass::GetStateTree, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetSmartObjectUserCapsuleParams", &ThisClass::GetSmartObjectUserCapsuleParams, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetSmartObjectSlotValidationFilter", &ThisClass::GetSmartObjectSlotValidationFilter, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Event("OnCreateActivityContext", &ThisClass::OnCreateActivityContext_Implementation, FUNC_BlueprintEvent, {"InOwner"})
    .Event("VerifySetup", &ThisClass::VerifySetup_Implementation, FUNC_BlueprintEvent, {"InClassActorPtr"});

UWorld* URZ_SmartObjectActivityDefinition::GetWorld() const
{
    // GEngine can still be null early in start-up, and its world may be null or going away, so
    // both cases fall through to the parent's answer.
    UWorld* EngineWorld = GEngine ? GEngine->GetWorld() : nullptr;
    return IsValid(EngineWorld) ? EngineWorld : Super::GetWorld();
}

URZ_ActivityContext* URZ_SmartObjectActivityDefinition::OnCreateActivityContext(UObject* InOwner)
{
    return ProcessEventWithArgs<URZ_ActivityContext*>(this, TEXT("OnCreateActivityContext"), InOwner);
}

URZ_ActivityContext* URZ_SmartObjectActivityDefinition::OnCreateActivityContext_Implementation(UObject* InOwner)
{
    // InOwner becomes the outer of the new context; URZ_SmartObjectComponent passes itself, so the
    // context lives inside the component.
    return NewObject<URZ_ActivityContext>(InOwner);
}

bool URZ_SmartObjectActivityDefinition::VerifySetup(TSoftClassPtr<AActor> InClassActorPtr)
{
    return ProcessEventWithArgs<bool>(this, TEXT("VerifySetup"), InClassActorPtr);
}
