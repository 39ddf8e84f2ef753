#include "UI/RZ_MenuAnchor.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_MenuAnchor)
    .Property("OnGetUserMenuContentEvent", &ThisClass::OnGetUserMenuContentEvent, CPF_None)
    .Function("UnbindFromUserMenuContentEventCallback", &ThisClass::UnbindFromUserMenuContentEventCallback, FUNC_BlueprintCallable);

void URZ_MenuAnchor::UnbindFromUserMenuContentEventCallback()
{
    OnGetUserMenuContentEvent.Unbind();
}
