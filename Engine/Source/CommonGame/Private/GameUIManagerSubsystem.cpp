#include "GameUIManagerSubsystem.h"

#include "Engine/LocalPlayer.h"
#include "PrimaryGameLayout.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UGameUIManagerSubsystem)
    .Abstract();

void UGameUIManagerSubsystem::Deinitialize()
{
    RootLayouts.Reset();
    Super::Deinitialize();
}

void UGameUIManagerSubsystem::SetRootLayout(const ULocalPlayer* LocalPlayer, UPrimaryGameLayout* Layout)
{
    if (!LocalPlayer) return;
    if (Layout)
    {
        // The layout makes its widgets for this player; the manager only keys by it.
        Layout->SetOwningLocalPlayer(const_cast<ULocalPlayer*>(LocalPlayer));
        RootLayouts.Add(TWeakObjectPtr<const ULocalPlayer>(LocalPlayer), Layout);
    }
    else
        RootLayouts.Remove(TWeakObjectPtr<const ULocalPlayer>(LocalPlayer));
}

UPrimaryGameLayout* UGameUIManagerSubsystem::GetRootLayout(const ULocalPlayer* LocalPlayer) const
{
    if (!LocalPlayer) return nullptr;
    const TObjectPtr<UPrimaryGameLayout>* Found = RootLayouts.Find(TWeakObjectPtr<const ULocalPlayer>(LocalPlayer));
    return Found ? Found->Get() : nullptr;
}

void UGameUIManagerSubsystem::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UGameUIManagerSubsystem* This = static_cast<UGameUIManagerSubsystem*>(InThis);
    for (auto& Entry : This->RootLayouts) Collector.AddReferencedObject(Entry.Value, This);
    Super::AddReferencedObjects(InThis, Collector);
}
