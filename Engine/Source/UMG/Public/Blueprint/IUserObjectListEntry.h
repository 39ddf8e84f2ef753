#pragma once

#include "CoreMinimal.h"
#include "UObject/ScriptInterface.h"

// A list view's entry widget that shows one item object; the list gives it its item.
class UUserObjectListEntry : public UInterface
{
    DECLARE_CLASS(UUserObjectListEntry, UInterface)
};

class IUserObjectListEntry
{
    DECLARE_INTERFACE_BODY(IUserObjectListEntry, UUserObjectListEntry)

public:
    // The owning list gives the entry its item.
    void SetListItemObject(UObject* InListItemObject)
    {
        ListItemObject = InListItemObject;
        NativeOnListItemObjectSet(InListItemObject);
    }
    UObject* GetListItemObject() const { return ListItemObject; }

protected:
    virtual void NativeOnListItemObjectSet(UObject* InListItemObject) {}

private:
    UObject* ListItemObject = nullptr;
};
