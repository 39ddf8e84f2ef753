#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "StructUtils/InstancedStruct.h"
#include "Subsystems/WorldSubsystem.h"
#include "Templates/Function.h"
#include "UObject/ObjectPtr.h"
#include "UObject/ReflectionBuilder.h"

class APlayerState;

// The base of every callback payload: the player the event concerns, when there is one.
struct FRZ_CallbackSubsystemPayloadType
{
    DECLARE_STRUCT(FRZ_CallbackSubsystemPayloadType)

    virtual ~FRZ_CallbackSubsystemPayloadType() = default;
    // Whether the payload may be delivered; OutReason says why not.
    virtual bool IsPayloadValid(FString& OutReason) const { return true; }

    TObjectPtr<APlayerState> PlayerContext;
};

// The payload of "RZ.Callback.DebugCallback": a message of whoever emitted it (the debug-trigger cheat).
struct FRZ_CallbackSubsystemDebugPayloadType : public FRZ_CallbackSubsystemPayloadType
{
    DECLARE_STRUCT(FRZ_CallbackSubsystemDebugPayloadType)

    FString Message;
};

// Routes typed gameplay callbacks of a world: a system emits a payload under a category tag, and
// the listeners of that category receive it. A category may have one payload type registered;
// while "RZ.CallbackSystem.TypeCallbackPayloads" is on, payloads of another type are dropped.
// Emissions are kept in a short history for the debug window. Game thread only.
class URZ_CallbackSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_CallbackSubsystem, UWorldSubsystem)

public:
    using FListener = TFunction<void(const FGameplayTag& Category, const FInstancedStruct& Payload)>;

    // One delivered emission.
    struct FHistoryEntry
    {
        FGameplayTag Category;
        FName PayloadType;
        double WorldTime = 0.0;
    };
    static constexpr int32 MaxHistory = 64;

    URZ_CallbackSubsystem() = default;

    // The callback subsystem of the object's world; null without one.
    static URZ_CallbackSubsystem* Get(const UObject* WorldContextObject);

    // Delivers the payload to the category's listeners, unless it fails its validation (logged) or,
    // with typed payloads on, is not of the category's registered type (dropped silently).
    void EmitCallback(FGameplayTag Category, const FInstancedStruct& Payload);
    void RegisterCallbackType(FGameplayTag Category, const UScriptStruct* PayloadType);
    // A listener of the category; the handle removes it.
    int32 AddListener(FGameplayTag Category, FListener Listener);
    void RemoveListener(int32 Handle);
    const TArray<FHistoryEntry>& GetHistory() const { return History; }

private:
    struct FRegisteredListener
    {
        int32 Handle = 0;
        FGameplayTag Category;
        FListener Listener;
    };
    TArray<TPair<FGameplayTag, const UScriptStruct*>> CallbackTypes;
    TArray<FRegisteredListener> Listeners;
    TArray<FHistoryEntry> History;
    int32 NextListenerHandle = 1;
};
