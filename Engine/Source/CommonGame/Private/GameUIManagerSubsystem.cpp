#include "GameUIManagerSubsystem.h"

#include "Engine/LocalPlayer.h"
#include "GameUIPolicy.h"
#include "PrimaryGameLayout.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(UGameUIManagerSubsystem)
    .Abstract();

void UGameUIManagerSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    if (!CurrentPolicy) SwitchToPolicy(NewObject<UGameUIPolicy>(this));
}

void UGameUIManagerSubsystem::Deinitialize()
{
    if (CurrentPolicy) CurrentPolicy->RemoveAllLayouts();
    SwitchToPolicy(nullptr);
    Super::Deinitialize();
}

void UGameUIManagerSubsystem::SwitchToPolicy(UGameUIPolicy* Policy)
{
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
