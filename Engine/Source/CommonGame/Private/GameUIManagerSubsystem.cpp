/*
 * Holds the current UI policy and passes player events and root layout calls on to it. Initialize
 * creates the policy and Deinitialize takes it down; without a policy the forwarding methods do
 * nothing or return null.
 */
#include "GameUIManagerSubsystem.h"

#include "CommonGameLog.h"
#include "Engine/LocalPlayer.h"
#include "GameUIPolicy.h"
#include "PrimaryGameLayout.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(UGameUIManagerSubsystem)
    .Abstract()
    .Config("Game")
    .Property("DefaultUIPolicyClass", &ThisClass::DefaultUIPolicyClass, CPF_Config | CPF_Edit);

void UGameUIManagerSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    // A policy put in place before this call is kept, not replaced by the configured one.
    if (CurrentPolicy) return;
    UClass* PolicyClass = DefaultUIPolicyClass.IsNull() ? nullptr : DefaultUIPolicyClass.LoadSynchronous();
    if (!DefaultUIPolicyClass.IsNull() && !PolicyClass)
    {
        UE_LOG(LogCommonGame, Warning, TEXT("The UI policy class %s did not load; a plain policy is used"), *DefaultUIPolicyClass.ToString());
    }
    // With no class configured, a plain UGameUIPolicy is made silently; a configured class that
    // fails to load gives the same policy after the warning.
    SwitchToPolicy(NewObject<UGameUIPolicy>(this, PolicyClass ? PolicyClass : UGameUIPolicy::StaticClass()));
}

void UGameUIManagerSubsystem::NotifyPlayerAdded(ULocalPlayer* LocalPlayer)
{
    if (CurrentPolicy && LocalPlayer) CurrentPolicy->NotifyPlayerAdded(*LocalPlayer);
}

void UGameUIManagerSubsystem::NotifyPlayerDestroyed(ULocalPlayer* LocalPlayer)
{
    if (CurrentPolicy && LocalPlayer) CurrentPolicy->NotifyPlayerDestroyed(*LocalPlayer);
}

void UGameUIManagerSubsystem::Deinitialize()
{
    // The layouts go first, while the policy that holds them can still be reached through
    // CurrentPolicy.
    if (CurrentPolicy) CurrentPolicy->RemoveAllLayouts();
    SwitchToPolicy(nullptr);
    Super::Deinitialize();
}

void UGameUIManagerSubsystem::SwitchToPolicy(UGameUIPolicy* Policy)
{
    // Layouts stay with the policy that made them; the new one isn't given them or told of players
    // already present.
    CurrentPolicy = Policy;
}

void UGameUIManagerSubsystem::SetRootLayout(const ULocalPlayer* LocalPlayer, UPrimaryGameLayout* Layout)
{
    if (CurrentPolicy) CurrentPolicy->SetRootLayout(LocalPlayer, Layout);
}

UPrimaryGameLayout* UGameUIManagerSubsystem::GetRootLayout(const ULocalPlayer* LocalPlayer) const
{
    return CurrentPolicy ? CurrentPolicy->GetRootLayout(LocalPlayer) : nullptr;
}

void UGameUIManagerSubsystem::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UGameUIManagerSubsystem* This = static_cast<UGameUIManagerSubsystem*>(InThis);
    Collector.AddReferencedObject(This->CurrentPolicy, This);
    Super::AddReferencedObjects(InThis, Collector);
}
