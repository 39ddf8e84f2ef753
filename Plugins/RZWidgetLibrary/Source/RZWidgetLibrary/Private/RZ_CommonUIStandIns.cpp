/*
 * Implements the activation switch of screens and the entry box that reuses its widgets. An entry
 * is in use (Entries) or waiting (Pool): CreateEntry moves a waiting widget back into use or makes
 * a new one, and ResetEntries empties the used list, with or without keeping its widgets.
 */
#include "RZ_CommonUIStandIns.h"

#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_ENUM(ECommonMessagingResult)
    .Value("Confirmed", ECommonMessagingResult::Confirmed)
    .Value("Declined", ECommonMessagingResult::Declined)
    .Value("Cancelled", ECommonMessagingResult::Cancelled)
    .Value("Killed", ECommonMessagingResult::Killed)
    .Value("Unknown", ECommonMessagingResult::Unknown);

IMPLEMENT_CLASS(UCommonActivatableWidget)
    .Function("ActivateWidget", &ThisClass::ActivateWidget, FUNC_BlueprintCallable)
    .Function("DeactivateWidget", &ThisClass::DeactivateWidget, FUNC_BlueprintCallable)
    .Function("IsActivated", &ThisClass::IsActivated, FUNC_BlueprintCallable | FUNC_BlueprintPure);
IMPLEMENT_CLASS(UCommonGameDialogDescriptor)
    .Property("Header", &ThisClass::Header, CPF_Edit)
    .Property("Body", &ThisClass::Body, CPF_Edit);
IMPLEMENT_CLASS(UCommonGameDialog);
IMPLEMENT_CLASS(UDynamicEntryBox)
    .Property("EntryWidgetClass", &ThisClass::EntryWidgetClass, CPF_Edit);
IMPLEMENT_CLASS(UCommonBorder);
IMPLEMENT_CLASS(UUIComponent);

void UCommonActivatableWidget::ActivateWidget()
{
    if (bIsActive) return;
    // The flag changes before the hook runs, so a hook that asks IsActivated sees the new state
    // and a nested call returns at once.
    bIsActive = true;
    NativeOnActivated();
}

void UCommonActivatableWidget::DeactivateWidget()
{
    if (!bIsActive) return;
    bIsActive = false;
    NativeOnDeactivated();
}

UUserWidget* UDynamicEntryBox::CreateEntry(TSubclassOf<UUserWidget> EntryClass)
{
    UClass* Class = EntryClass.Get() ? EntryClass.Get() : EntryWidgetClass.Get();
    if (!Class || !Class->IsChildOf(UUserWidget::StaticClass())) return nullptr;
    UUserWidget* Entry = nullptr;
    // The class must match exactly: a waiting widget of a derived class is not handed out for its
    // base.
    const int32 PooledIndex = Pool.IndexOfByPredicate([Class](const TObjectPtr<UUserWidget>& W) { return W && W->GetClass() == Class; });
    if (PooledIndex != INDEX_NONE)
    {
        Entry = Pool[PooledIndex].Get();
        Pool.RemoveAt(PooledIndex);
    }
    else
    {
        Entry = NewObject<UUserWidget>(this, Class);
    }
    Entries.Add(Entry);
    return Entry;
}

void UDynamicEntryBox::ResetEntries(bool bDeleteWidgets)
{
    // After three entries are reset without deletion the pool has grown by three, and the next
    // CreateEntry of their class takes one back. Deletion leaves earlier pooled widgets where they
    // are.
    if (!bDeleteWidgets) Pool.Append(Entries);
    Entries.Reset();
}

void UDynamicEntryBox::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    // Neither array is registered as a property, so both are reported to the garbage collector
    // here; otherwise it could free widgets the box still holds.
    UDynamicEntryBox* This = static_cast<UDynamicEntryBox*>(InThis);
    Collector.AddReferencedObjects(This->Entries, This);
    Collector.AddReferencedObjects(This->Pool, This);
    Super::AddReferencedObjects(InThis, Collector);
}
