#pragma once

#include "CoreMinimal.h"
#include "Internationalization/Text.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"

// A tab of a tab list: its id, label, visibility, the classes of its button and content, and the
// content once it is made. The widget layer's button and content classes stand behind UObject here.
struct FRZ_TabDescriptor
{
    DECLARE_STRUCT(FRZ_TabDescriptor)

    FName TabId;
    FText TabText;
    bool bHidden = false;
    TSubclassOf<UObject> TabButtonType;
    TSubclassOf<UObject> TabContentType;
    TObjectPtr<UObject> CreatedTabContentWidget;
};

// One tab registered with the tab list: its button class, content and place.
struct FRZ_RegisteredTab
{
    DECLARE_STRUCT(FRZ_RegisteredTab)

    TSubclassOf<UObject> ButtonWidgetType;
    TObjectPtr<UObject> ContentWidget;
    int32 TabIndex = -1;
};

// The game's tab list. Until the widget layer exists it keeps the record of its tabs: the tabs
// registered (by id, in order) and the labels of the tabs added at run time.
class URZ_TabListWidgetBase : public UObject
{
    DECLARE_CLASS(URZ_TabListWidgetBase, UObject)

public:
    URZ_TabListWidgetBase() = default;

    // Adds a tab at run time. A hidden tab is accepted and registers nothing; any other is kept in
    // PendingTabLabelInfoMap under its id (replacing an earlier one) and registered at the end.
    bool RegisterDynamicTab(const FRZ_TabDescriptor& TabDescriptor);

    // Registers a tab under TabNameID at TabIndex (-1 appends). False for no id, no button class or
    // an id already registered.
    bool RegisterTab(FName TabNameID, TSubclassOf<UObject> ButtonWidgetType, UObject* ContentWidget, int32 TabIndex = -1);
    int32 GetTabCount() const { return RegisteredTabIds.Num(); }
    const FRZ_RegisteredTab* FindRegisteredTab(FName TabNameID) const { return RegisteredTabsByID.Find(TabNameID); }

    TMap<FName, FRZ_TabDescriptor> PendingTabLabelInfoMap;
    TMap<FName, FRZ_RegisteredTab> RegisteredTabsByID;
    // The registered ids in tab order.
    TArray<FName> RegisteredTabIds;
};
