#pragma once

// The least of the screen and dialog layer that the game's menus are written against: activatable
// widgets, game dialogs with their descriptor and result, an entry box that makes widgets of one
// class, a border, and components that ride on a widget. As in the rest of the widget layer nothing
// is drawn; the owner runs the hooks.

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "RZ_WidgetStandIns.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"

// How the player answered a dialog.
enum class ECommonMessagingResult : uint8
{
    Confirmed,
    Declined,
    Cancelled,
    Killed,
    Unknown,
};
DECLARE_ENUM(ECommonMessagingResult)

DECLARE_DELEGATE_OneParam(FCommonMessagingResultDelegate, ECommonMessagingResult /*Result*/);

// A screen that is active while it is on top of its stack or layer.
class UCommonActivatableWidget : public UCommonUserWidget
{
    DECLARE_CLASS(UCommonActivatableWidget, UCommonUserWidget)

public:
    UCommonActivatableWidget() = default;

    // Each runs its hook only when the state changes.
    void ActivateWidget();
    void DeactivateWidget();
    bool IsActivated() const { return bIsActive; }

protected:
    virtual void NativeOnActivated() {}
    virtual void NativeOnDeactivated() {}

private:
    bool bIsActive = false;
};

// What a dialog shows.
class UCommonGameDialogDescriptor : public UObject
{
    DECLARE_CLASS(UCommonGameDialogDescriptor, UObject)

public:
    UCommonGameDialogDescriptor() = default;

    FText Header;
    FText Body;
};

// A dialog: set up with what to show and whom to tell the answer.
class UCommonGameDialog : public UCommonActivatableWidget
{
    DECLARE_CLASS(UCommonGameDialog, UCommonActivatableWidget)

public:
    UCommonGameDialog() = default;

    virtual void SetupDialog(UCommonGameDialogDescriptor* Descriptor, FCommonMessagingResultDelegate ResultCallback) {}
    // Closes the dialog without an answer.
    virtual void KillDialog() {}
};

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

// A border around content; the game reads its clicks.
class UCommonBorder : public UWidget
{
    DECLARE_CLASS(UCommonBorder, UWidget)

public:
    UCommonBorder() = default;
};

// A component that rides on a widget and follows its lifecycle.
class UUIComponent : public UObject
{
    DECLARE_CLASS(UUIComponent, UObject)

public:
    UUIComponent() = default;

    // The widget the component is attached to (its outer), or null.
    UWidget* GetOwner() const { return Cast<UWidget>(GetOuter()); }

    virtual void Initialize() {}
    virtual void PreConstruct(bool bIsDesignTime) {}
    virtual void Construct() {}
    virtual void Destruct() {}
};
