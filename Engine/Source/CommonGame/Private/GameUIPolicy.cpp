/*
 * Creates, stores and drops the root layout of each local player. NotifyPlayerAdded builds one
 * from LayoutClass and stores it through SetRootLayout, which removes the entry when given null.
 * RootLayouts has weak player keys, so it doesn't keep players alive, while AddReferencedObjects
 * keeps the layouts alive.
 */
#include "GameUIPolicy.h"

#include "CommonGameLog.h"
#include "Engine/LocalPlayer.h"
#include "PrimaryGameLayout.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UGameUIPolicy)
    .Property("LayoutClass", &ThisClass::LayoutClass, CPF_Edit);

void UGameUIPolicy::NotifyPlayerAdded(ULocalPlayer& LocalPlayer)
{
    // A repeated notice keeps the existing layout, and a policy without a layout class quietly
    // makes none.
    if (GetRootLayout(&LocalPlayer) || LayoutClass.IsNull()) return;
    UClass* Class = LayoutClass.LoadSynchronous();
    if (!Class || !Class->IsChildOf(UPrimaryGameLayout::StaticClass()) || Class->HasAnyClassFlags(CLASS_Abstract))
    {
        UE_LOG(LogCommonGame, Log, TEXT("No root layout for %s: the layout class %s is not loaded"), *LocalPlayer.GetName(), *LayoutClass.ToString());
        return;
    }
    UPrimaryGameLayout* Layout = NewObject<UPrimaryGameLayout>(this, Class);
    // The owner is set first so that OnInitialized can read it. The layout is stored afterwards,
    // so GetRootLayout doesn't return it for this player while OnInitialized runs.
    Layout->SetOwningLocalPlayer(&LocalPlayer);
    Layout->OnInitialized();
    SetRootLayout(&LocalPlayer, Layout);
}

void UGameUIPolicy::NotifyPlayerDestroyed(ULocalPlayer& LocalPlayer)
{
    SetRootLayout(&LocalPlayer, nullptr);
}

void UGameUIPolicy::SetRootLayout(const ULocalPlayer* LocalPlayer, UPrimaryGameLayout* Layout)
{
    if (!LocalPlayer) return;
    if (Layout)
    {
        Layout->SetOwningLocalPlayer(const_cast<ULocalPlayer*>(LocalPlayer));
        // Add replaces an earlier layout of the same player, which this policy then no longer
        // keeps alive.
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
