#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "GameplayTagContainer.h"
#include "Misc/Optional.h"
#include "StructUtils/InstancedStruct.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/ObjectPtr.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/WeakObjectPtr.h"

#include <memory>

class APlayerState;
class UWorld;
class URZ_CallbackObjectTriggerBase;

// The base of every callback payload: the player on whose behalf the event happened.
struct FRZ_CallbackSubsystemPayloadType
{
    DECLARE_STRUCT(FRZ_CallbackSubsystemPayloadType)

    virtual ~FRZ_CallbackSubsystemPayloadType() = default;
    // Whether the payload may be delivered; OutReason says why not. The base asks for a live player.
    virtual bool Validate(FString& OutReason) const;

    TObjectPtr<APlayerState> PlayerContext;
};

// The payload of "RZ.Callback.DebugCallback": a message of whoever emitted it.
struct FRZ_CallbackSubsystemDebugPayloadType : public FRZ_CallbackSubsystemPayloadType
{
    DECLARE_STRUCT(FRZ_CallbackSubsystemDebugPayloadType)

    FString Message;
};

DECLARE_DYNAMIC_DELEGATE_TwoParams(FRZ_K2CallbackDelegate, UWorld*, World, const FInstancedStruct&, Payload);
DECLARE_DELEGATE_TwoParams(FRZ_NativeCallbackDelegate, UWorld*, const FInstancedStruct&);
DECLARE_MULTICAST_DELEGATE_TwoParams(FRZ_NativeMulticastCallbackDelegate, UWorld*, const FInstancedStruct&);
DECLARE_DELEGATE_OneParam(FRZ_OnCallbackTriggered, const FInstancedStruct&);

// One registration, kept for the debug window.
struct FRZ_CallbackBindingRecord
{
    FGameplayTag Category;
    // Native registrations only.
    FDelegateHandle Handle;
    // The delegate's bound object: script registrations and triggers.
    FWeakObjectPtr Object;
    // The address a native delegate is bound to (shown by the debug window).
    const void* BoundAddress = nullptr;
    // Script registrations only.
    FName FunctionName;
};

// One emission that passed validation and the type check.
struct FRZ_CallbackHistoryRecord
{
    int32 Id = 0;
    // The category's registrations at the time of the emission.
    int32 BindingCount = 0;
    // Local wall-clock seconds since 1970-01-01.
    int64 Timestamp = 0;
    FGameplayTag Category;
    FInstancedStruct Payload;
};

// Routes typed gameplay callbacks of a world: a system emits a payload under a category tag and
// every listener registered on exactly that tag receives the world and the payload, native
// listeners newest first, then script listeners oldest first. The first registration on a category
// binds it to a payload type; registrations with another type are refused and, while
// "RZ.CallbackSystem.TypeCallbackPayloads" is on, emissions of another type are dropped. Every
// emission is kept in a bounded history. Game thread only; listeners may emit, register and
// unregister from inside a call.
class URZ_CallbackSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_CallbackSubsystem, UWorldSubsystem)

public:
    static constexpr int32 HistoryCapacity = 1024;

    DECLARE_MULTICAST_DELEGATE_OneParam(FOnLifetimeEvent, URZ_CallbackSubsystem*);
    // Told when the subsystem of any world has initialized and when it is about to deinitialize
    // (developer tools attach their debug windows by these).
    static FOnLifetimeEvent& OnSubsystemInitialized();
    static FOnLifetimeEvent& OnSubsystemDeinitialized();

    URZ_CallbackSubsystem() = default;

    // The callback subsystem of the object's world; null without one or while it is torn down.
    static URZ_CallbackSubsystem* Get(const UObject* WorldContextObject);

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    bool RegisterCallback(FGameplayTag Category, const UScriptStruct* Type, const FRZ_K2CallbackDelegate& CallbackDelegate);
    void UnregisterCallback(FGameplayTag Category, const FRZ_K2CallbackDelegate& CallbackDelegate);
    void EmitCallback(FGameplayTag Category, const FInstancedStruct& Payload);

    // Unset when refused; set (possibly to an invalid handle when the delegate is unbound) otherwise.
    TOptional<FDelegateHandle> RegisterNativeCallback(FGameplayTag Category, const UScriptStruct* Type, FRZ_NativeCallbackDelegate Delegate);
    void UnregisterNativeCallback(FGameplayTag Category, FDelegateHandle Handle);
    static void UnregisterNativeCallback(const UObject* WorldContextObject, FGameplayTag Category, FDelegateHandle Handle);
    // Registers the trigger under its own category and type; OnTriggered runs for the payloads its
    // ProcessTrigger accepts, while the trigger lives. Unregister under the trigger's category.
    static TOptional<FDelegateHandle> RegisterTrigger(URZ_CallbackObjectTriggerBase* Trigger, UWorld* World, FRZ_OnCallbackTriggered OnTriggered);

    const TArray<FRZ_CallbackHistoryRecord>& GetHistory() const { return History; }
    const TArray<FRZ_CallbackBindingRecord>& GetCallbackBindings() const { return CallbackBindings; }
    int32 GetBindingCount(FGameplayTag Category) const;
    // The categories that have native listener lists, in the order they were first registered.
    TArray<FGameplayTag> GetNativeCallbackCategories() const;
    const UScriptStruct* GetCallbackType(FGameplayTag Category) const;

private:
    using FScriptListeners = TArray<FScriptDelegate>;

    bool EnsureCategoryType(FGameplayTag Category, const UScriptStruct* Type);
    bool PassesValidation(const FInstancedStruct& Payload) const;
    bool PassesTypeCheck(FGameplayTag Category, const FInstancedStruct& Payload) const;
    void RecordHistory(FGameplayTag Category, const FInstancedStruct& Payload);
    void BroadcastNative(FGameplayTag Category, const FInstancedStruct& Payload);
    void BroadcastScript(FGameplayTag Category, const FInstancedStruct& Payload);
    static void DropStaleScriptListeners(FScriptListeners& Listeners);

    TMap<FGameplayTag, const UScriptStruct*> CallbackTypes;
    // Shared so that a broadcast keeps its list while listeners add categories.
    TMap<FGameplayTag, std::shared_ptr<FRZ_NativeMulticastCallbackDelegate>> NativeCallbacks;
    TMap<FGameplayTag, std::shared_ptr<FScriptListeners>> K2_Callbacks;
    TArray<FRZ_CallbackBindingRecord> CallbackBindings;
    TMap<FGameplayTag, int32> BindingCounts;
    int32 LastHistoryId = 0;
    // Oldest first; storage reserved once.
    TArray<FRZ_CallbackHistoryRecord> History;
};
