#include "UI/RZ_UIComponentBase.h"

#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_UIComponentBase)
    .Event("BP_OnPreConstruct", &ThisClass::BP_OnPreConstruct_Implementation, FUNC_BlueprintEvent, {"bIsDesignTime"});
IMPLEMENT_CLASS(URZ_WidgetVisibilityComponent)
    .Property("Visibility", &ThisClass::Visibility, CPF_Edit);

void URZ_UIComponentBase::PreConstruct(bool bIsDesignTime)
{
    Super::PreConstruct(bIsDesignTime);
    ProcessEventWithArgs(this, TEXT("BP_OnPreConstruct"), bIsDesignTime);
}
