/*
 * Lets a script class supply a menu anchor's content widget. Binding connects the content delegate
 * to a response function, which forwards to GetUserMenuContentWidget, and that call goes through
 * reflection to reach a script override.
 */
#include "UI/RZ_MenuAnchor.h"

#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_MenuAnchor)
    .Property("OnGetUserMenuContentEvent", &ThisClass::OnGetUserMenuContentEvent, CPF_None)
    .Function("BindToUserMenuContentEventCallback", &ThisClass::BindToUserMenuContentEventCallback, FUNC_BlueprintCallable)
    .Function("UnbindFromUserMenuContentEventCallback", &ThisClass::UnbindFromUserMenuContentEventCallback, FUNC_BlueprintCallable)
    .Function("OnGetUserMenuContentEvent_Response", &ThisClass::OnGetUserMenuContentEvent_Response, FUNC_None)
    .Event("GetUserMenuContentWidget", &ThisClass::GetUserMenuContentWidget_Implementation, FUNC_BlueprintEvent);

void URZ_MenuAnchor::BindToUserMenuContentEventCallback()
{
    // Bound by name, so this string must match the name the response is registered under above.
    OnGetUserMenuContentEvent.BindUFunction(this, FName(TEXT("OnGetUserMenuContentEvent_Response")));
}

void URZ_MenuAnchor::UnbindFromUserMenuContentEventCallback()
{
    OnGetUserMenuContentEvent.Unbind();
}

UObject* URZ_MenuAnchor::OnGetUserMenuContentEvent_Response()
{
    return GetUserMenuContentWidget();
}

UObject* URZ_MenuAnchor::GetUserMenuContentWidget()
{
    // Dispatching by name runs the script's version if there is one, otherwise the registered
    // native implementation.
    return ProcessEventWithArgs<UObject*>(this, TEXT("GetUserMenuContentWidget"));
}
