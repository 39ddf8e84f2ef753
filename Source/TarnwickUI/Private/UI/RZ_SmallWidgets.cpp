/*
 * Registers two small widget classes and gives list entries a script event for receiving their
 * item.
 */
#include "UI/RZ_ComboBoxKey.h"
#include "UI/RZ_ListEntryWidget.h"

#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ComboBoxKey);

IMPLEMENT_CLASS(URZ_ListEntryWidget)
    .Implements<UUserObjectListEntry, IUserObjectListEntry>()
    .Event("K2_OnListItemObjectSet", &ThisClass::K2_OnListItemObjectSet_Implementation, FUNC_BlueprintEvent, {"ListItemObject"});

void URZ_ListEntryWidget::K2_OnListItemObjectSet(UObject* ListItemObject)
{
    ProcessEventWithArgs(this, TEXT("K2_OnListItemObjectSet"), ListItemObject);
}

void URZ_ListEntryWidget::NativeOnListItemObjectSet(UObject* InListItemObject)
{
    // The interface's native handling comes first, so the script event fires after it with the
    // same item. The call is qualified because this method overrides it.
    IUserObjectListEntry::NativeOnListItemObjectSet(InListItemObject);
    K2_OnListItemObjectSet(InListItemObject);
}
