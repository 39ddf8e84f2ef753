/*
 * Keeps, for each category tag, one payload type, a native listener list, a script listener list
 * and a count, and sends emitted payloads through them. Both ways of registering pass
 * EnsureCategoryType first, which creates the type entry and the two lists together, then append a
 * binding record and raise the count. EmitCallback takes a payload through validation, the type
 * check and the history before native and then script listeners hear it. A broadcast holds its own
 * shared reference to the list, so listeners can change the maps while it runs.
 */
#include "RZ_CallbackSubsystem.h"

#include "Engine/World.h"
#include "GameFramework/PlayerState.h"
#include "Misc/DateTime.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZCallbackSystemLog.h"
#include "RZ_CallbackObjects.h"
#include "RZ_CallbackSystemConsoleVariables.h"

IMPLEMENT_STRUCT(FRZ_CallbackSubsystemPayloadType).Property("PlayerContext", &ThisStruct::PlayerContext);
// Super tells reflection the parent struct. PassesValidation depends on that link: it asks
// IsChildOf to find out which payloads have a Validate to call.
IMPLEMENT_STRUCT(FRZ_CallbackSubsystemDebugPayloadType).Super<FRZ_CallbackSubsystemPayloadType>().Property("Message", &ThisStruct::Message);
IMPLEMENT_CLASS(URZ_CallbackSubsystem)
    .Function("Get", &ThisClass::Get, FUNC_BlueprintCallable, {"WorldContextObject"})
    .Function("RegisterCallback", &ThisClass::RegisterCallback, FUNC_BlueprintCallable, {"Category", "Type", "CallbackDelegate"})
    .Function("UnregisterCallback", &ThisClass::UnregisterCallback, FUNC_BlueprintCallable, {"Category", "CallbackDelegate"})
    .Function("EmitCallback", &ThisClass::EmitCallback, FUNC_BlueprintCallable, {"Category", "Payload"});

bool FRZ_CallbackSubsystemPayloadType::Validate(FString& OutReason) const
{
    // IsValid also refuses a player state already marked for destruction, so a pointer that is
    // merely non-null is not enough.
    if (IsValid(PlayerContext.Get())) return true;
    OutReason = TEXT("Player context cannot be invalid!");
    return false;
}

namespace
{
// Both operands are ticks of 100 nanoseconds, so 10,000,000 of them make a second and the integer
// division drops the fraction. The clock is local: in a zone two hours ahead of UTC the result is
// 7200 greater than the UTC epoch value.
int64 SecondsSinceEpochOfLocalNow()
{
    return (FDateTime::Now().GetTicks() - FDateTime(1970, 1, 1).GetTicks()) / 10000000;
}

// A listener is live while it names a function and its object still resolves; once the object has
// gone, GetUObject yields null.
bool IsLiveScriptListener(const FScriptDelegate& Listener)
{
    return !Listener.GetFunctionName().IsNone() && Listener.GetUObject() != nullptr;
}
}

URZ_CallbackSubsystem* URZ_CallbackSubsystem::Get(const UObject* WorldContextObject)
{
    UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    // The static calls that take a world or a context object come through here, so during teardown
    // they turn into no-ops instead of reaching a subsystem on its way out.
    if (!World || World->IsTearingDown()) return nullptr;
    return World->GetSubsystem<URZ_CallbackSubsystem>();
}

URZ_CallbackSubsystem::FOnLifetimeEvent& URZ_CallbackSubsystem::OnSubsystemInitialized()
{
    // Built on first use, so a tool can subscribe before any world exists. One event serves the
    // subsystems of all worlds, which is why the broadcast passes the subsystem concerned.
    static FOnLifetimeEvent Event;
    return Event;
}

URZ_CallbackSubsystem::FOnLifetimeEvent& URZ_CallbackSubsystem::OnSubsystemDeinitialized()
{
    static FOnLifetimeEvent Event;
    return Event;
}

void URZ_CallbackSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    History.Empty();
    History.Reserve(HistoryCapacity);
    // Comes last, so handlers are given a subsystem whose base is initialized and whose history is
    // ready.
    OnSubsystemInitialized().Broadcast(this);
}

void URZ_CallbackSubsystem::Deinitialize()
{
    // Comes before the base class shuts down, so handlers can still read the bindings and the
    // history.
    OnSubsystemDeinitialized().Broadcast(this);
    Super::Deinitialize();
}

TArray<FGameplayTag> URZ_CallbackSubsystem::GetNativeCallbackCategories() const
{
    TArray<FGameplayTag> Categories;
    for (const auto& Pair : NativeCallbacks) Categories.Add(Pair.Key);
    return Categories;
}

int32 URZ_CallbackSubsystem::GetBindingCount(FGameplayTag Category) const
{
    // Looks up without adding, so asking about an unknown category leaves no entry behind.
    const int32* Count = BindingCounts.Find(Category);
    return Count ? *Count : 0;
}

const UScriptStruct* URZ_CallbackSubsystem::GetCallbackType(FGameplayTag Category) const
{
    // Find returns a pointer to the stored pointer, so null here means that the category is not
    // bound yet.
    const UScriptStruct* const* Type = CallbackTypes.Find(Category);
    return Type ? *Type : nullptr;
}

// Keeps the three maps in step: a category is either in all of them or in none. Types are compared
// by identity, so a struct derived from the bound type is refused like an unrelated one. The
// binding outlasts its listeners: after the last one unregisters, the category still takes only
// its first type.
bool URZ_CallbackSubsystem::EnsureCategoryType(FGameplayTag Category, const UScriptStruct* Type)
{
    if (!IsValid(Type)) return false;
    if (const UScriptStruct* const* Bound = CallbackTypes.Find(Category)) return *Bound == Type;
    CallbackTypes.Add(Category, Type);
    NativeCallbacks.Add(Category, std::make_shared<FRZ_NativeMulticastCallbackDelegate>());
    K2_Callbacks.Add(Category, std::make_shared<FScriptListeners>());
    return true;
}

void URZ_CallbackSubsystem::DropStaleScriptListeners(FScriptListeners& Listeners)
{
    Listeners.RemoveAll([](const FScriptDelegate& Listener) { return !IsLiveScriptListener(Listener); });
}

// Duplicates are not looked for: the same delegate registered twice is stored, counted and called
// twice, and needs two unregister calls.
bool URZ_CallbackSubsystem::RegisterCallback(FGameplayTag Category, const UScriptStruct* Type, const FRZ_K2CallbackDelegate& CallbackDelegate)
{
    if (!EnsureCategoryType(Category, Type)) return false;
    // FindChecked relies on EnsureCategoryType having succeeded, which guarantees that the list
    // exists.
    FScriptListeners& Listeners = *K2_Callbacks.FindChecked(Category);
    DropStaleScriptListeners(Listeners);
    Listeners.Add(CallbackDelegate);

    FRZ_CallbackBindingRecord& Record = CallbackBindings.AddDefaulted_GetRef();
    Record.Category = Category;
    Record.Object = CallbackDelegate.GetUObject();
    Record.BoundAddress = CallbackDelegate.GetUObject();
    Record.FunctionName = CallbackDelegate.GetFunctionName();
    ++BindingCounts.FindOrAdd(Category);
    return true;
}

// Matches by object and function name, so a newly built delegate with the same two finds the
// registration. An unknown category, an unbound delegate or one without a match returns before the
// count and the records are touched.
void URZ_CallbackSubsystem::UnregisterCallback(FGameplayTag Category, const FRZ_K2CallbackDelegate& CallbackDelegate)
{
    if (!CallbackTypes.Contains(Category) || !NativeCallbacks.Contains(Category)) return;
    std::shared_ptr<FScriptListeners>* Found = K2_Callbacks.Find(Category);
    UObject* Object = CallbackDelegate.GetUObject();
    const FName FunctionName = CallbackDelegate.GetFunctionName();
    if (!Found || !Object || FunctionName.IsNone()) return;
    FScriptListeners& Listeners = **Found;
    const int32 Index = Listeners.IndexOfByPredicate(
        [&](const FScriptDelegate& Listener) { return Listener.GetUObject() == Object && Listener.GetFunctionName() == FunctionName; });
    if (Index == INDEX_NONE) return;
    Listeners.RemoveAtSwap(Index);
    DropStaleScriptListeners(Listeners);
    --BindingCounts.FindOrAdd(Category);
    // One registration per call: only the first matching record of this category goes, so the
    // records stay in step with the count.
    const int32 RecordIndex = CallbackBindings.IndexOfByPredicate([&](const FRZ_CallbackBindingRecord& Record) {
        return Record.Category == Category && Record.Object.Get() == Object && Record.FunctionName == FunctionName;
    });
    if (RecordIndex != INDEX_NONE) CallbackBindings.RemoveAt(RecordIndex);
}

TOptional<FDelegateHandle> URZ_CallbackSubsystem::RegisterNativeCallback(FGameplayTag Category, const UScriptStruct* Type, FRZ_NativeCallbackDelegate Delegate)
{
    if (!EnsureCategoryType(Category, Type)) return {};
    // Read before the delegate is moved into the list below, since the move gives its contents
    // away.
    const void* BoundAddress = Delegate.GetBoundObject();
    FDelegateHandle Handle;
    if (Delegate.IsBound()) Handle = NativeCallbacks.FindChecked(Category)->Add(std::move(Delegate));

    FRZ_CallbackBindingRecord& Record = CallbackBindings.AddDefaulted_GetRef();
    Record.Category = Category;
    Record.Handle = Handle;
    Record.BoundAddress = BoundAddress;
    ++BindingCounts.FindOrAdd(Category);
    return Handle;
}

void URZ_CallbackSubsystem::UnregisterNativeCallback(FGameplayTag Category, FDelegateHandle Handle)
{
    if (!CallbackTypes.Contains(Category)) return;
    std::shared_ptr<FRZ_NativeMulticastCallbackDelegate>* Found = NativeCallbacks.Find(Category);
    // The result of Remove decides: the count falls only when the handle was really in the list,
    // so a handle given back twice lowers it once.
    if (!Found || !(*Found)->Remove(Handle)) return;
    --BindingCounts.FindOrAdd(Category);
    CallbackBindings.RemoveAll([Handle](const FRZ_CallbackBindingRecord& Record) { return Record.Handle == Handle; });
}

void URZ_CallbackSubsystem::UnregisterNativeCallback(const UObject* WorldContextObject, FGameplayTag Category, FDelegateHandle Handle)
{
    if (URZ_CallbackSubsystem* Callbacks = Get(WorldContextObject)) Callbacks->UnregisterNativeCallback(Category, Handle);
}

TOptional<FDelegateHandle> URZ_CallbackSubsystem::RegisterTrigger(URZ_CallbackObjectTriggerBase* Trigger, UWorld* World, FRZ_OnCallbackTriggered OnTriggered)
{
    URZ_CallbackSubsystem* Callbacks = Get(World);
    if (!Callbacks || !IsValid(Trigger)) return {};
    // The lambda holds the trigger as a raw pointer. The weak binding makes that possible: the
    // lambda is not run once the trigger has gone, and the registration does not keep the trigger
    // alive.
    FRZ_NativeCallbackDelegate Delegate = FRZ_NativeCallbackDelegate::CreateWeakLambda(
        Trigger, [Trigger, OnTriggered](UWorld* InWorld, const FInstancedStruct& Payload) { Trigger->HandleCallback(InWorld, Payload, OnTriggered); });
    TOptional<FDelegateHandle> Handle = Callbacks->RegisterNativeCallback(Trigger->GetPayloadCategory(), Trigger->GetPayloadType(), std::move(Delegate));
    if (Handle.IsSet())
    {
        // RegisterNativeCallback has just appended the record of this registration, so it is the
        // last one. Nothing that adds a record may come between the two steps.
        FRZ_CallbackBindingRecord& Record = Callbacks->CallbackBindings.Last();
        Record.Object = Trigger;
    }
    return Handle;
}

bool URZ_CallbackSubsystem::PassesValidation(const FInstancedStruct& Payload) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE(STAT_CallbackSubsystem_EmitCallback_ValidatePayload);
    // Dereferenced below without a null check, because EmitCallback has already turned empty
    // payloads away.
    const UScriptStruct* Type = Payload.GetScriptStruct();
    if (!Type->IsChildOf(StaticStruct<FRZ_CallbackSubsystemPayloadType>())) return true;
    FString Reason;
    // The IsChildOf test above is what permits this cast. Validate is virtual, so the override of
    // the payload's own type gives the answer.
    if (reinterpret_cast<const FRZ_CallbackSubsystemPayloadType*>(Payload.GetMemory())->Validate(Reason)) return true;
    UE_LOG(LogRZCallbackSubsystem, Error, TEXT("Trying to emit callback with type %s, but it fails validation. Validation fail reason: %s"), *Type->GetName(),
           *Reason);
    return false;
}

bool URZ_CallbackSubsystem::PassesTypeCheck(FGameplayTag Category, const FInstancedStruct& Payload) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE(STAT_CallbackSubsystem_EmitCallback_TypeCheckPayload);
    if (!RZ_CallbackSystemCVars::TypeCallbackPayloads.GetValueOnGameThread()) return true;
    const UScriptStruct* const* Bound = CallbackTypes.Find(Category);
    // A category without registrations has no type to compare with, so it passes. A mismatch is
    // dropped without a log entry.
    return !Bound || *Bound == Payload.GetScriptStruct();
}

void URZ_CallbackSubsystem::RecordHistory(FGameplayTag Category, const FInstancedStruct& Payload)
{
    TRACE_CPUPROFILER_EVENT_SCOPE(STAT_CallbackSubsystem_EmitCallback_Wixlet);
    FRZ_CallbackHistoryRecord Record;
    // Ids start at 1 and go on counting when the history is full: emission 1025 removes the record
    // with id 1024 and takes its place, so id 1023 is followed by 1025.
    Record.Id = ++LastHistoryId;
    Record.BindingCount = GetBindingCount(Category);
    Record.Timestamp = SecondsSinceEpochOfLocalNow();
    Record.Category = Category;
    Record.Payload = Payload;
    // A full history gives up its most recent record for the new one.
    if (History.Num() >= HistoryCapacity) History.Pop();
    History.Add(std::move(Record));
}

void URZ_CallbackSubsystem::BroadcastNative(FGameplayTag Category, const FInstancedStruct& Payload)
{
    const std::shared_ptr<FRZ_NativeMulticastCallbackDelegate>* Found = NativeCallbacks.Find(Category);
    if (!Found) return;
    // A listener that registers a new category can make the map move its entries, which would
    // leave Found dangling. This copy keeps the list itself alive until the broadcast ends.
    const std::shared_ptr<FRZ_NativeMulticastCallbackDelegate> Listeners = *Found;
    Listeners->Broadcast(GetWorld(), Payload);
}

void URZ_CallbackSubsystem::BroadcastScript(FGameplayTag Category, const FInstancedStruct& Payload)
{
    const std::shared_ptr<FScriptListeners>* Found = K2_Callbacks.Find(Category);
    if (!Found) return;
    const std::shared_ptr<FScriptListeners> Listeners = *Found;
    // The loop walks a copy, so listeners can register and unregister without disturbing it. One
    // added during the loop is not part of this round.
    const FScriptListeners Snapshot = *Listeners;
    for (const FScriptDelegate& Listener : Snapshot)
    {
        UObject* Object = Listener.GetUObject();
        if (!Object || !Object->FindFunction(Listener.GetFunctionName())) continue;
        FRZ_K2CallbackDelegate Call;
        Call.BindUFunction(Object, Listener.GetFunctionName());
        // A new copy for each listener, so one call cannot alter the struct that the next one
        // receives.
        const FInstancedStruct Copy = Payload;
        Call.Execute(GetWorld(), Copy);
    }
    DropStaleScriptListeners(*Listeners);
}

// The order of the steps matters. The emptiness test protects the validation, which reads the
// struct type. The history is written before a listener runs, so an emission made from inside a
// listener gets a later id, and the recorded count is the one from before listeners change it.
void URZ_CallbackSubsystem::EmitCallback(FGameplayTag Category, const FInstancedStruct& Payload)
{
    TRACE_CPUPROFILER_EVENT_SCOPE(STAT_CallbackSubsystem_EmitCallback);
    if (!Payload.IsValid()) return;
    if (!PassesValidation(Payload)) return;
    if (!PassesTypeCheck(Category, Payload)) return;
    RecordHistory(Category, Payload);
    BroadcastNative(Category, Payload);
    BroadcastScript(Category, Payload);
}
