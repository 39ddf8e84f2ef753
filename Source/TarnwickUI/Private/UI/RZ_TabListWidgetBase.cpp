/*
 * Keeps a row of tabs, their buttons and the content widgets shown in a linked switcher. Tabs come
 * from a preset array, set up on construction and again when a switcher is linked, or one at a
 * time through RegisterDynamicTab. Both routes end in RegisterTab, which creates the button,
 * records the tab and hands its descriptor to the button. RegisteredTabIds holds the order and
 * RegisteredTabsByID the details, so the two must change together.
 */
#include "UI/RZ_TabListWidgetBase.h"

#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_TabDescriptor)
    .Property("TabId", &ThisStruct::TabId, CPF_Edit | CPF_BlueprintVisible)
    .Property("TabText", &ThisStruct::TabText, CPF_Edit | CPF_BlueprintVisible)
    .Property("IconBrush", &ThisStruct::IconBrush, CPF_Edit | CPF_BlueprintVisible)
    .Property("bHidden", &ThisStruct::bHidden, CPF_Edit | CPF_BlueprintVisible)
    .Property("TabButtonType", &ThisStruct::TabButtonType, CPF_Edit | CPF_BlueprintVisible)
    .Property("TabContentType", &ThisStruct::TabContentType, CPF_Edit | CPF_BlueprintVisible)
    .Property("CreatedTabContentWidget", &ThisStruct::CreatedTabContentWidget, CPF_Transient | CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FRZ_RegisteredTab)
    .Property("ButtonWidgetType", &ThisStruct::ButtonWidgetType, CPF_None)
    .Property("TabButton", &ThisStruct::TabButton, CPF_None)
    .Property("ContentWidget", &ThisStruct::ContentWidget, CPF_None)
    .Property("TabIndex", &ThisStruct::TabIndex, CPF_None);

IMPLEMENT_CLASS(URZ_TabButtonInterface);

IMPLEMENT_CLASS(URZ_TabListWidgetBase)
    .Property("PreregisteredTabInfoArray", &ThisClass::PreregisteredTabInfoArray, CPF_Edit)
    .Property("PendingTabLabelInfoMap", &ThisClass::PendingTabLabelInfoMap, CPF_Transient)
    .Property("RegisteredTabsByID", &ThisClass::RegisteredTabsByID, CPF_Transient)
    .Property("RegisteredTabIds", &ThisClass::RegisteredTabIds, CPF_Transient)
    .Property("OnTabContentCreated", &ThisClass::OnTabContentCreated, CPF_BlueprintAssignable)
    .Function("RegisterDynamicTab", &ThisClass::RegisterDynamicTab, FUNC_BlueprintCallable, {"TabDescriptor"})
    .Function("GetPreregisteredTabInfo", &ThisClass::GetPreregisteredTabInfo, FUNC_BlueprintCallable, {"TabNameId", "OutTabInfo"})
    .Function("GetVisibleTabCount", &ThisClass::GetVisibleTabCount, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsTabVisible", &ThisClass::IsTabVisible, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"TabId"})
    .Function("IsFirstTabActive", &ThisClass::IsFirstTabActive, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsLastTabActive", &ThisClass::IsLastTabActive, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("SetTabHiddenState", &ThisClass::SetTabHiddenState, FUNC_BlueprintCallable, {"TabNameId", "bHidden"})
    .Function("SelectTabByID", &ThisClass::SelectTabByID, FUNC_BlueprintCallable, {"TabNameID"})
    .Function("SetLinkedSwitcher", &ThisClass::SetLinkedSwitcher, FUNC_BlueprintCallable, {"InSwitcher"})
    .Event("K2_SetupTab", &ThisClass::K2_SetupTab_Implementation, FUNC_BlueprintEvent, {"TabId", "TabButton"});

namespace
{
// Hidden and Collapsed are the values that fail; whether the widget takes clicks makes no
// difference.
bool IsShownVisibility(ESlateVisibility Visibility)
{
    return Visibility == ESlateVisibility::Visible || Visibility == ESlateVisibility::HitTestInvisible ||
           Visibility == ESlateVisibility::SelfHitTestInvisible;
}
}

void URZ_TabListWidgetBase::NativeConstruct()
{
    Super::NativeConstruct();
    SetupPreregisteredTabs();
}

void URZ_TabListWidgetBase::NativeDestruct()
{
    // Must come before the loop below, since the created widgets are the only record of what to
    // take out of the switcher.
    RemoveContentFromSwitcher();
    // With the pointer cleared, the next construction creates fresh content for the tab.
    for (FRZ_TabDescriptor& Tab : PreregisteredTabInfoArray) Tab.CreatedTabContentWidget = nullptr;
    Super::NativeDestruct();
}

void URZ_TabListWidgetBase::SetLinkedSwitcher(UCommonAnimatedSwitcher* InSwitcher)
{
    if (LinkedSwitcher.Get() == InSwitcher) return;
    // Works on the switcher still stored in LinkedSwitcher, so it has to run before the new one is
    // assigned. The content widgets themselves are kept and move to the new switcher.
    RemoveContentFromSwitcher();
    LinkedSwitcher = InSwitcher;
    // Linking null only detaches the content; the tabs and their buttons stay registered.
    if (IsValid(InSwitcher)) SetupPreregisteredTabs();
}

void URZ_TabListWidgetBase::RemoveContentFromSwitcher()
{
    UCommonAnimatedSwitcher* Switcher = LinkedSwitcher.Get();
    if (!Switcher) return;
    for (const FRZ_TabDescriptor& Tab : PreregisteredTabInfoArray)
    {
        if (Tab.CreatedTabContentWidget) Switcher->RemoveChild(Tab.CreatedTabContentWidget.Get());
    }
}

// Can run repeatedly: each step checks whether its work is already done. If construction comes
// before a switcher is linked, the first pass creates content and buttons, and the pass from
// SetLinkedSwitcher only adds the existing content to the switcher.
void URZ_TabListWidgetBase::SetupPreregisteredTabs()
{
    for (FRZ_TabDescriptor& Tab : PreregisteredTabInfoArray)
    {
        // A hidden tab gets neither content nor button in this pass.
        if (Tab.bHidden) continue;
        // A tab without a content type is still registered below, with null content.
        if (!Tab.CreatedTabContentWidget && Tab.TabContentType)
        {
            Tab.CreatedTabContentWidget = NewObject<UCommonUserWidget>(this, Tab.TabContentType.Get());
            Tab.CreatedTabContentWidget->SetOwningLocalPlayer(GetOwningLocalPlayer());
            // Listeners hear of the content before it joins the switcher and before its button
            // exists; native ones are told first.
            OnTabContentCreatedNative.Broadcast(Tab.TabId, Tab.CreatedTabContentWidget.Get());
            OnTabContentCreated.Broadcast(Tab.TabId, Tab.CreatedTabContentWidget.Get());
        }
        UCommonAnimatedSwitcher* Switcher = LinkedSwitcher.Get();
        if (Switcher && Tab.CreatedTabContentWidget && !Switcher->HasChild(Tab.CreatedTabContentWidget.Get()))
            Switcher->AddChild(Tab.CreatedTabContentWidget.Get());
        // The index -1 appends, so visible tabs keep the order of the array.
        if (!RegisteredTabsByID.Contains(Tab.TabId)) RegisterTab(Tab.TabId, Tab.TabButtonType, Tab.CreatedTabContentWidget.Get(), -1);
    }
}

bool URZ_TabListWidgetBase::RegisterDynamicTab(const FRZ_TabDescriptor& TabDescriptor)
{
    // True here means the request was accepted, though no tab is registered for a hidden
    // descriptor.
    if (TabDescriptor.bHidden) return true;
    // Stored before registering because HandleTabCreation looks the descriptor up during the
    // RegisterTab call.
    PendingTabLabelInfoMap.Add(TabDescriptor.TabId, TabDescriptor);
    return RegisterTab(TabDescriptor.TabId, TabDescriptor.TabButtonType, TabDescriptor.CreatedTabContentWidget.Get(), -1);
}

bool URZ_TabListWidgetBase::RegisterTab(FName TabNameID, TSubclassOf<UCommonButtonBase> ButtonWidgetType, UCommonUserWidget* ContentWidget,
                                        int32 TabIndex)
{
    // An empty name, a missing button class or an id already in use is refused before anything is
    // created or changed.
    if (TabNameID.IsNone() || !ButtonWidgetType || RegisteredTabsByID.Contains(TabNameID)) return false;
    UCommonButtonBase* Button = NewObject<UCommonButtonBase>(this, ButtonWidgetType.Get());
    Button->SetOwningLocalPlayer(GetOwningLocalPlayer());
    // A negative index or one past the end appends. With three tabs, 1 inserts after the first,
    // while -1 and 5 both become 3.
    const int32 Index = TabIndex < 0 || TabIndex > RegisteredTabIds.Num() ? RegisteredTabIds.Num() : TabIndex;
    RegisteredTabIds.Insert(TabNameID, Index);
    FRZ_RegisteredTab& Tab = RegisteredTabsByID.Add(TabNameID);
    Tab.ButtonWidgetType = ButtonWidgetType;
    Tab.TabButton = Button;
    Tab.ContentWidget = ContentWidget;
    // An insertion shifts the tabs behind it, so each stored TabIndex is rewritten from its place
    // in RegisteredTabIds. Inserting X at 1 into A, B gives A 0, X 1, B 2.
    for (int32 Position = 0; Position < RegisteredTabIds.Num(); ++Position) RegisteredTabsByID[RegisteredTabIds[Position]].TabIndex = Position;
    // Called last, so script code run from it finds the tab fully recorded.
    HandleTabCreation(TabNameID, Button);
    return true;
}

void URZ_TabListWidgetBase::HandleTabCreation(FName TabId, UCommonButtonBase* TabButton)
{
    FRZ_TabDescriptor Found;
    // The preset array is searched first; the pending map is consulted only when the id is not
    // there. Found is a copy, so it stays valid whatever the calls below do to either container.
    const bool bFound = GetPreregisteredTabInfo(TabId, Found) || [&] {
        const FRZ_TabDescriptor* Pending = PendingTabLabelInfoMap.Find(TabId);
        if (Pending) Found = *Pending;
        return Pending != nullptr;
    }();
    // The button's script class may replace the native label handling; the call goes by name.
    if (bFound && Cast<IRZ_TabButtonInterface>(TabButton)) ProcessEventWithArgs(TabButton, TEXT("SetTabLabelInfo"), Found);
    // Runs even when no descriptor was found or the button does not take label info.
    K2_SetupTab(TabId, TabButton);
    // The pending descriptor is needed only while its button is being set up.
    PendingTabLabelInfoMap.Remove(TabId);
}

void URZ_TabListWidgetBase::K2_SetupTab(FName TabId, UCommonButtonBase* TabButton)
{
    ProcessEventWithArgs(this, TEXT("K2_SetupTab"), TabId, TabButton);
}

UCommonButtonBase* URZ_TabListWidgetBase::GetTabButtonBaseByID(FName TabNameID) const
{
    const FRZ_RegisteredTab* Tab = RegisteredTabsByID.Find(TabNameID);
    return Tab ? Tab->TabButton.Get() : nullptr;
}

bool URZ_TabListWidgetBase::SelectTabByID(FName TabNameID)
{
    // An unregistered id leaves the active tab as it was.
    if (!RegisteredTabsByID.Contains(TabNameID)) return false;
    ActiveTabId = TabNameID;
    return true;
}

// The first entry with a matching id wins. On failure OutTabInfo is left untouched, so callers
// must check the result.
bool URZ_TabListWidgetBase::GetPreregisteredTabInfo(FName TabNameId, FRZ_TabDescriptor& OutTabInfo) const
{
    for (const FRZ_TabDescriptor& Tab : PreregisteredTabInfoArray)
    {
        if (Tab.TabId != TabNameId) continue;
        OutTabInfo = Tab;
        return true;
    }
    return false;
}

int32 URZ_TabListWidgetBase::GetVisibleTabCount() const
{
    int32 Count = 0;
    for (const FName& TabId : RegisteredTabIds) Count += IsTabVisible(TabId) ? 1 : 0;
    return Count;
}

// An id without a registered button counts as not visible, so it needs no separate check by the
// caller.
bool URZ_TabListWidgetBase::IsTabVisible(FName TabId) const
{
    const UCommonButtonBase* Button = GetTabButtonBaseByID(TabId);
    return Button && IsShownVisibility(Button->GetVisibility());
}

bool URZ_TabListWidgetBase::IsFirstTabActive() const
{
    // The empty check guards the access to element 0. Position is judged by the preset array, not
    // by RegisteredTabIds.
    return !PreregisteredTabInfoArray.IsEmpty() && PreregisteredTabInfoArray[0].TabId == ActiveTabId;
}

bool URZ_TabListWidgetBase::IsLastTabActive() const
{
    return !PreregisteredTabInfoArray.IsEmpty() && PreregisteredTabInfoArray.Last().TabId == ActiveTabId;
}

void URZ_TabListWidgetBase::SetTabHiddenState(FName TabNameId, bool bHidden)
{
    for (FRZ_TabDescriptor& Tab : PreregisteredTabInfoArray)
    {
        if (Tab.TabId != TabNameId) continue;
        // Only the descriptor's flag changes here; SetupPreregisteredTabs reads it on its next
        // pass.
        Tab.bHidden = bHidden;
        return;
    }
}

// Reports the widgets held inside structs in the array and both maps, so garbage collection keeps
// them alive and can clear the pointers. A new container holding widgets this way needs the same
// treatment.
void URZ_TabListWidgetBase::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    URZ_TabListWidgetBase* This = static_cast<URZ_TabListWidgetBase*>(InThis);
    for (FRZ_TabDescriptor& Tab : This->PreregisteredTabInfoArray) Collector.AddReferencedObject(Tab.CreatedTabContentWidget, This);
    for (auto& Entry : This->PendingTabLabelInfoMap) Collector.AddReferencedObject(Entry.Value.CreatedTabContentWidget, This);
    for (auto& Entry : This->RegisteredTabsByID)
    {
        Collector.AddReferencedObject(Entry.Value.TabButton, This);
        Collector.AddReferencedObject(Entry.Value.ContentWidget, This);
    }
    Super::AddReferencedObjects(InThis, Collector);
}
