#pragma once

#include "Blueprint/IUserObjectListEntry.h"
#include "Blueprint/UserWidget.h"
#include "CoreMinimal.h"

// A list view's entry whose content hears each item object the list gives it.
class URZ_ListEntryWidget : public UUserWidget, public IUserObjectListEntry
{
    DECLARE_CLASS(URZ_ListEntryWidget, UUserWidget)

public:
    URZ_ListEntryWidget() = default;

    // The content shows the item (script event).
    void K2_OnListItemObjectSet(UObject* ListItemObject);
    virtual void K2_OnListItemObjectSet_Implementation(UObject* ListItemObject) {}

protected:
    void NativeOnListItemObjectSet(UObject* InListItemObject) override;
};
