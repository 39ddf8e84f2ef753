#include "RZ_CallbackSubsystem.h"

#include "Engine/World.h"
#include "GameFramework/PlayerState.h"
#include "RZCallbackSystemLog.h"
#include "RZ_CallbackSystemConsoleVariables.h"

IMPLEMENT_STRUCT(FRZ_CallbackSubsystemPayloadType).Property("PlayerContext", &ThisStruct::PlayerContext);
IMPLEMENT_STRUCT(FRZ_CallbackSubsystemDebugPayloadType).Super<FRZ_CallbackSubsystemPayloadType>().Property("Message", &ThisStruct::Message);
IMPLEMENT_CLASS(URZ_CallbackSubsystem);

URZ_CallbackSubsystem* URZ_CallbackSubsystem::Get(const UObject* WorldContextObject)
{
    UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    return World ? World->GetSubsystem<URZ_CallbackSubsystem>() : nullptr;
}

void URZ_CallbackSubsystem::EmitCallback(FGameplayTag Category, const FInstancedStruct& Payload)
{
    const UScriptStruct* Type = Payload.GetScriptStruct();
    const FRZ_CallbackSubsystemPayloadType* Base = Payload.GetPtr<FRZ_CallbackSubsystemPayloadType>();
    FString Reason;
    if (!Base || !Base->IsPayloadValid(Reason))
    {
        if (!Base) Reason = TEXT("the payload is not a callback payload");
        UE_LOG(LogRZCallbackSubsystem, Warning, TEXT("Trying to emit callback with type %s, but it fails validation. Validation fail reason: %s"),
               Type ? *Type->GetName() : TEXT("None"), *Reason);
        return;
    }
    if (RZ_CallbackSystemCVars::TypeCallbackPayloads.GetValueOnGameThread())
    {
        for (const TPair<FGameplayTag, const UScriptStruct*>& Registered : CallbackTypes)
        {
            if (Registered.Key == Category && Registered.Value != Type) return;
        }
    }
    FHistoryEntry& Entry = History.AddDefaulted_GetRef();
    Entry.Category = Category;
    Entry.PayloadType = Type->GetFName();
    Entry.WorldTime = GetWorld() ? GetWorld()->GetTimeSeconds() : 0.0;
    if (History.Num() > MaxHistory) History.RemoveAt(0);
    // Listeners may add or remove listeners: the ones registered now are called.
    const TArray<FRegisteredListener> Current = Listeners;
    for (const FRegisteredListener& Registered : Current)
    {
        if (Registered.Category == Category && Registered.Listener) Registered.Listener(Category, Payload);
    }
}

void URZ_CallbackSubsystem::RegisterCallbackType(FGameplayTag Category, const UScriptStruct* PayloadType)
{
    for (TPair<FGameplayTag, const UScriptStruct*>& Registered : CallbackTypes)
    {
        if (Registered.Key == Category)
        {
            Registered.Value = PayloadType;
            return;
        }
    }
    CallbackTypes.Add(TPair<FGameplayTag, const UScriptStruct*>(Category, PayloadType));
}

int32 URZ_CallbackSubsystem::AddListener(FGameplayTag Category, FListener Listener)
{
    const int32 Handle = NextListenerHandle++;
    Listeners.Add(FRegisteredListener{Handle, Category, std::move(Listener)});
    return Handle;
}

void URZ_CallbackSubsystem::RemoveListener(int32 Handle)
{
    Listeners.RemoveAll([Handle](const FRegisteredListener& Registered) { return Registered.Handle == Handle; });
}
