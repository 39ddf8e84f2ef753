#include "GameUIPolicy.h"

#include "Engine/LocalPlayer.h"
#include "PrimaryGameLayout.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UGameUIPolicy);

void UGameUIPolicy::SetRootLayout(const ULocalPlayer* LocalPlayer, UPrimaryGameLayout* Layout)
{
    if (!LocalPlayer) return;
    if (Layout)
    {
        Layout->SetOwningLocalPlayer(const_cast<ULocalPlayer*>(LocalPlayer));
        RootLayouts.Add(TWeakObjectPtr<const ULocalPlayer>(LocalPlayer), Layout);
    }
    else
        RootLayouts.Remove(TWeakObjectPtr<const ULocalPlayer>(LocalPlayer));
}

UPrimaryGameLayout* UGameUIPolicy::GetRootLayout(const ULocalPlayer* LocalPlayer) const
{
    if (!LocalPlayer) return nullptr;
    const TObjectPtr<UPrimaryGameLayout>* Found = RootLayouts.Find(TWeakObjectPtr<const ULocalPlayer>(LocalPlayer));
    return Found ? Found->Get() : nullptr;
}

void UGameUIPolicy::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UGameUIPolicy* This = static_cast<UGameUIPolicy*>(InThis);
    for (auto& Entry : This->RootLayouts) Collector.AddReferencedObject(Entry.Value, This);
    Super::AddReferencedObjects(InThis, Collector);
}
