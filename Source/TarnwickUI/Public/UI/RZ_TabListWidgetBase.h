#pragma once

#include "CommonAnimatedSwitcher.h"
#include "CommonButtonBase.h"
#include "CommonUserWidget.h"
#include "CoreMinimal.h"
#include "Internationalization/Text.h"
#include "Styling/SlateBrush.h"
#include "Templates/SubclassOf.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/ScriptInterface.h"

// A tab of a tab list: its id, label, icon, visibility, the classes of its button and content, and the
// content once it is made.
struct FRZ_TabDescriptor
{
    DECLARE_STRUCT(FRZ_TabDescriptor)

    FName TabId;
    FText TabText;
    FSlateBrush IconBrush;
    bool bHidden = false;
    TSubclassOf<UCommonButtonBase> TabButtonType;
    TSubclassOf<UCommonUserWidget> TabContentType;
    TObjectPtr<UCommonUserWidget> CreatedTabContentWidget;
};

// One tab registered with the tab list: its button class, the button made for it, its content and
// place.
struct FRZ_RegisteredTab
{
    DECLARE_STRUCT(FRZ_RegisteredTab)

    TSubclassOf<UCommonButtonBase> ButtonWidgetType;
    TObjectPtr<UCommonButtonBase> TabButton;
    TObjectPtr<UCommonUserWidget> ContentWidget;
    int32 TabIndex = -1;
};

// A tab button takes its label from its tab's descriptor.
class URZ_TabButtonInterface : public UInterface
{
    DECLARE_CLASS(URZ_TabButtonInterface, UInterface)
};

class IRZ_TabButtonInterface
{
    DECLARE_INTERFACE_BODY(IRZ_TabButtonInterface, URZ_TabButtonInterface)

public:
    // The native label handling; a script class of the button may replace it.
    virtual void SetTabLabelInfo_Implementation(const FRZ_TabDescriptor& TabDescriptor) = 0;
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FRZ_OnTabContentCreated, FName, TabId, UCommonUserWidget*, TabWidget);
DECLARE_MULTICAST_DELEGATE_TwoParams(FRZ_OnTabContentCreatedNative, FName /*TabId*/, UCommonUserWidget* /*TabWidget*/);

// The game's tab list: the tabs written into the widget (pre-registered, made at construction
// unless hidden) and the tabs added at run time, a button per registered tab that takes its label
// from the tab's descriptor, and the active tab.
class URZ_TabListWidgetBase : public UCommonUserWidget
{
    DECLARE_CLASS(URZ_TabListWidgetBase, UCommonUserWidget)

public:
    URZ_TabListWidgetBase() = default;

    // Makes the pre-registered tabs that are not hidden.
    void NativeConstruct() override;
    // Takes the made content widgets out of the switcher and lets them go.
    void NativeDestruct() override;

    // The switcher that shows the tabs' content. The content widgets leave the old switcher; a new
    // valid switcher gets them when the tabs are set up again.
    void SetLinkedSwitcher(UCommonAnimatedSwitcher* InSwitcher);
    UCommonAnimatedSwitcher* GetLinkedSwitcher() const { return LinkedSwitcher.Get(); }

    // Adds a tab at run time. A hidden tab is accepted and registers nothing; any other is kept in
    // PendingTabLabelInfoMap under its id (replacing an earlier one) and registered at the end.
    bool RegisterDynamicTab(const FRZ_TabDescriptor& TabDescriptor);

    // Registers a tab under TabNameID at TabIndex (-1 appends) and makes its button. False for no
    // id, no button class or an id already registered.
    bool RegisterTab(FName TabNameID, TSubclassOf<UCommonButtonBase> ButtonWidgetType, UCommonUserWidget* ContentWidget, int32 TabIndex = -1);
    int32 GetTabCount() const { return RegisteredTabIds.Num(); }
    const FRZ_RegisteredTab* FindRegisteredTab(FName TabNameID) const { return RegisteredTabsByID.Find(TabNameID); }
    UCommonButtonBase* GetTabButtonBaseByID(FName TabNameID) const;

    // Makes the registered tab the active one; false for an unknown id.
    bool SelectTabByID(FName TabNameID);
    FName GetActiveTab() const { return ActiveTabId; }

    // The first pre-registered descriptor with the id; false when there is none.
    bool GetPreregisteredTabInfo(FName TabNameId, FRZ_TabDescriptor& OutTabInfo) const;
    // Registered tab buttons that are visible, hit-test-invisible or self-hit-test-invisible.
    int32 GetVisibleTabCount() const;
    bool IsTabVisible(FName TabId) const;
    // Whether the active tab is the first (last) pre-registered tab; false without pre-registered tabs.
    bool IsFirstTabActive() const;
    bool IsLastTabActive() const;
    // Marks the first matching pre-registered tab hidden or not; takes effect when tabs are set up again.
    void SetTabHiddenState(FName TabNameId, bool bHidden);

    // The content sets up each created tab button (script event).
    void K2_SetupTab(FName TabId, UCommonButtonBase* TabButton);
    virtual void K2_SetupTab_Implementation(FName TabId, UCommonButtonBase* TabButton) {}

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

    TArray<FRZ_TabDescriptor> PreregisteredTabInfoArray;
    TMap<FName, FRZ_TabDescriptor> PendingTabLabelInfoMap;
    TMap<FName, FRZ_RegisteredTab> RegisteredTabsByID;
    // The registered ids in tab order.
    TArray<FName> RegisteredTabIds;
    FRZ_OnTabContentCreated OnTabContentCreated;
    // Broadcast before OnTabContentCreated.
    FRZ_OnTabContentCreatedNative OnTabContentCreatedNative;

private:
    void SetupPreregisteredTabs();
    void HandleTabCreation(FName TabId, UCommonButtonBase* TabButton);

    void RemoveContentFromSwitcher();

    FName ActiveTabId;
    TWeakObjectPtr<UCommonAnimatedSwitcher> LinkedSwitcher;
};
