/*
 * Hands out entry widgets and recycles them. Entries holds those in use and Pool the spare ones;
 * ResetEntries moves entries to the pool unless told to delete, and CreateEntry takes from there
 * before making a new object.
 */
#include "Components/DynamicEntryBox.h"

#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(UDynamicEntryBox)
    .Property("EntryWidgetClass", &ThisClass::EntryWidgetClass, CPF_Edit);

UUserWidget* UDynamicEntryBox::CreateEntry(TSubclassOf<UUserWidget> EntryClass)
{
    UClass* Class = EntryClass.Get() ? EntryClass.Get() : EntryWidgetClass.Get();
    if (!Class || !Class->IsChildOf(UUserWidget::StaticClass())) return nullptr;
    UUserWidget* Entry = nullptr;
    // The class must match exactly, as a derived widget would not be what was asked for.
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
    if (!bDeleteWidgets) Pool.Append(Entries);
    // Deleting means only dropping the references here; the garbage collector does the rest.
    Entries.Reset();
}

void UDynamicEntryBox::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UDynamicEntryBox* This = static_cast<UDynamicEntryBox*>(InThis);
    // Neither array is registered as a property above, so without these calls the collector would
    // not learn of the references from here.
    Collector.AddReferencedObjects(This->Entries, This);
    Collector.AddReferencedObjects(This->Pool, This);
    Super::AddReferencedObjects(InThis, Collector);
}
