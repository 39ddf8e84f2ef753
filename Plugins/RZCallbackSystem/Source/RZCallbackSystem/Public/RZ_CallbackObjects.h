#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "Internationalization/Text.h"
#include "RZ_CallbackSubsystem.h"
#include "Utils/RZ_ValidationContext.h"
#include "UObject/ScriptInterface.h"

// Objects that name a callback category and the payload type they expect there.
class URZ_CallbackObjectInterface : public UInterface
{
    DECLARE_CLASS(URZ_CallbackObjectInterface, UInterface)
};
class IRZ_CallbackObjectInterface
{
    DECLARE_INTERFACE_BODY(IRZ_CallbackObjectInterface, URZ_CallbackObjectInterface)
public:
    virtual const UScriptStruct* GetPayloadType() const { return nullptr; }
    virtual FGameplayTag GetPayloadCategory() const { return FGameplayTag(); }
};

// A trigger, created inline in the asset that holds it, that decides per payload of its category
// whether it fires. Concrete triggers implement ProcessTrigger.
class URZ_CallbackObjectTriggerBase : public UObject, public IRZ_CallbackObjectInterface
{
    DECLARE_CLASS(URZ_CallbackObjectTriggerBase, UObject)

public:
    URZ_CallbackObjectTriggerBase() = default;

    // Whether this payload fires the trigger. The base has no answer: calling it is fatal.
    virtual bool ProcessTrigger(UWorld* World, const FInstancedStruct& Payload) const;
    virtual FText DescribeCallback(const UObject* WorldContextObject) const { return FText::GetEmpty(); }

    // Runs OnTriggered with the payload when ProcessTrigger accepts it.
    void HandleCallback(UWorld* World, const FInstancedStruct& Payload, const FRZ_OnCallbackTriggered& OnTriggered) const;
};

// A trigger whose answers come from script events, with native defaults: fires on every payload,
// describes itself with an empty text, names no category and no type.
class URZ_CallbackObjectAngelscriptBase : public URZ_CallbackObjectTriggerBase
{
    DECLARE_CLASS(URZ_CallbackObjectAngelscriptBase, URZ_CallbackObjectTriggerBase)

public:
    URZ_CallbackObjectAngelscriptBase() = default;

    bool ProcessTrigger(UWorld* World, const FInstancedStruct& Payload) const override;
    FText DescribeCallback(const UObject* WorldContextObject) const override;
    const UScriptStruct* GetPayloadType() const override;
    FGameplayTag GetPayloadCategory() const override;

    bool K2_ProcessCallback_Implementation(UObject* WorldContext, const FInstancedStruct& Payload) { return true; }
    FText K2_DescribeCallback_Implementation(UObject* WorldContext) { return FText::GetEmpty(); }
    FGameplayTag K2_GetPayloadCategory_Implementation() { return FGameplayTag(); }
    UScriptStruct* K2_GetPayloadType_Implementation() { return nullptr; }
    // Editor validation by the script class; the running game does not call it.
    void K2_Validate_Implementation(FRZ_ValidationContext& ValidationContext) {}
};
