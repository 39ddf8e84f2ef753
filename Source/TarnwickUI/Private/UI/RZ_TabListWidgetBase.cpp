#include "UI/RZ_TabListWidgetBase.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_TabDescriptor)
    .Property("TabId", &ThisStruct::TabId, CPF_Edit)
    .Property("TabText", &ThisStruct::TabText, CPF_Edit)
    .Property("bHidden", &ThisStruct::bHidden, CPF_Edit)
    .Property("TabButtonType", &ThisStruct::TabButtonType, CPF_Edit)
    .Property("TabContentType", &ThisStruct::TabContentType, CPF_Edit)
    .Property("CreatedTabContentWidget", &ThisStruct::CreatedTabContentWidget, CPF_Transient);

IMPLEMENT_STRUCT(FRZ_RegisteredTab)
    .Property("ButtonWidgetType", &ThisStruct::ButtonWidgetType, CPF_None)
    .Property("ContentWidget", &ThisStruct::ContentWidget, CPF_None)
    .Property("TabIndex", &ThisStruct::TabIndex, CPF_None);

IMPLEMENT_CLASS(URZ_TabListWidgetBase)
    .Property("PendingTabLabelInfoMap", &ThisClass::PendingTabLabelInfoMap, CPF_Transient)
    .Property("RegisteredTabsByID", &ThisClass::RegisteredTabsByID, CPF_Transient)
    .Property("RegisteredTabIds", &ThisClass::RegisteredTabIds, CPF_Transient)
    .Function("RegisterDynamicTab", &ThisClass::RegisterDynamicTab, FUNC_BlueprintCallable, {"TabDescriptor"});

bool URZ_TabListWidgetBase::RegisterDynamicTab(const FRZ_TabDescriptor& TabDescriptor)
{
    if (TabDescriptor.bHidden) return true;
    PendingTabLabelInfoMap.Add(TabDescriptor.TabId, TabDescriptor);
    return RegisterTab(TabDescriptor.TabId, TabDescriptor.TabButtonType, TabDescriptor.CreatedTabContentWidget, -1);
}

bool URZ_TabListWidgetBase::RegisterTab(FName TabNameID, TSubclassOf<UObject> ButtonWidgetType, UObject* ContentWidget, int32 TabIndex)
{
    if (TabNameID.IsNone() || !ButtonWidgetType || RegisteredTabsByID.Contains(TabNameID)) return false;
    const int32 Index = TabIndex < 0 || TabIndex > RegisteredTabIds.Num() ? RegisteredTabIds.Num() : TabIndex;
    RegisteredTabIds.Insert(TabNameID, Index);
    FRZ_RegisteredTab& Tab = RegisteredTabsByID.Add(TabNameID);
    Tab.ButtonWidgetType = ButtonWidgetType;
    Tab.ContentWidget = ContentWidget;
    for (int32 Position = 0; Position < RegisteredTabIds.Num(); ++Position) RegisteredTabsByID[RegisteredTabIds[Position]].TabIndex = Position;
    return true;
}
