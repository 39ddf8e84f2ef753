#pragma once

#include "Blueprint/UserWidget.h"
#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "Templates/SubclassOf.h"

// A box holding widgets of one entry class, made on demand.
class UDynamicEntryBox : public UWidget
{
    DECLARE_CLASS(UDynamicEntryBox, UWidget)

public:
    UDynamicEntryBox() = default;

    TSubclassOf<UUserWidget> EntryWidgetClass;

    // A new entry of EntryWidgetClass (or of EntryClass when given) at the end; null when the class
    // is none or no user widget.
    UUserWidget* CreateEntry(TSubclassOf<UUserWidget> EntryClass = nullptr);
    template <typename WidgetT>
    WidgetT* CreateEntry(TSubclassOf<UUserWidget> EntryClass = nullptr)
    {
        return Cast<WidgetT>(CreateEntry(EntryClass));
    }
    const TArray<TObjectPtr<UUserWidget>>& GetAllEntries() const { return Entries; }
    int32 GetNumEntries() const { return Entries.Num(); }

    // Runs ResetEntry on every entry of class WidgetT, then empties the box. With bDeleteWidgets the
    // entries are let go for good; otherwise they are kept for the next CreateEntry of their class.
    template <typename WidgetT, typename FuncT>
    void Reset(FuncT&& ResetEntry, bool bDeleteWidgets = false)
    {
        for (const TObjectPtr<UUserWidget>& Entry : Entries)
        {
            if (WidgetT* Typed = Cast<WidgetT>(Entry.Get())) ResetEntry(*Typed);
        }
        ResetEntries(bDeleteWidgets);
    }
    void Reset(bool bDeleteWidgets = false) { ResetEntries(bDeleteWidgets); }
    int32 GetNumPooledEntries() const { return Pool.Num(); }

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

private:
    void ResetEntries(bool bDeleteWidgets);

    TArray<TObjectPtr<UUserWidget>> Entries;
    TArray<TObjectPtr<UUserWidget>> Pool;
};
