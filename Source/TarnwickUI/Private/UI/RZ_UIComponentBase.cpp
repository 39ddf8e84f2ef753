/*
 * Passes the lifecycle steps of a UI component on to script: each native step runs the parent's
 * version first and then raises the matching BP_ event by name through ProcessEventWithArgs. The
 * names used there have to match the ones registered in the reflection block. The second class
 * holds one visibility value and reduces it to a yes or no answer.
 */
#include "UI/RZ_UIComponentBase.h"

#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_UIComponentBase)
    .Function("GetOwningWidget", &ThisClass::GetOwningWidget, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Event("BP_OnInitialized", &ThisClass::BP_OnInitialized_Implementation, FUNC_BlueprintEvent)
    .Event("BP_OnPreConstruct", &ThisClass::BP_OnPreConstruct_Implementation, FUNC_BlueprintEvent, {"bIsDesignTime"})
    .Event("BP_OnConstruct", &ThisClass::BP_OnConstruct_Implementation, FUNC_BlueprintEvent)
    .Event("BP_OnDestruct", &ThisClass::BP_OnDestruct_Implementation, FUNC_BlueprintEvent);
IMPLEMENT_CLASS(URZ_WidgetVisibilityComponent)
    .Property("Visibility", &ThisClass::Visibility, CPF_Edit)
    .Function("SetVisibility", &ThisClass::SetVisibility, FUNC_BlueprintCallable, {"NewVisibility"})
    .Function("GetVisibility", &ThisClass::GetVisibility, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsVisible", &ThisClass::IsVisible, FUNC_BlueprintCallable | FUNC_BlueprintPure);

void URZ_UIComponentBase::Initialize()
{
    Super::Initialize();
    ProcessEventWithArgs(this, TEXT("BP_OnInitialized"));
}

void URZ_UIComponentBase::PreConstruct(bool bIsDesignTime)
{
    Super::PreConstruct(bIsDesignTime);
    ProcessEventWithArgs(this, TEXT("BP_OnPreConstruct"), bIsDesignTime);
}

void URZ_UIComponentBase::Construct()
{
    Super::Construct();
    ProcessEventWithArgs(this, TEXT("BP_OnConstruct"));
}

void URZ_UIComponentBase::Destruct()
{
    Super::Destruct();
    ProcessEventWithArgs(this, TEXT("BP_OnDestruct"));
}

bool URZ_WidgetVisibilityComponent::IsVisible() const
{
    // The two hit-test values only change how the widget takes the pointer; it is still drawn, so
    // both count as visible. Hidden and Collapsed fall to the default.
    switch (Visibility)
    {
    case ESlateVisibility::Visible:
    case ESlateVisibility::HitTestInvisible:
    case ESlateVisibility::SelfHitTestInvisible: return true;
    default: return false;
    }
}
