#include "Input/Events.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FGeometry);

IMPLEMENT_STRUCT(FPointerEvent)
    .Property("EffectingButton", &ThisStruct::EffectingButton, CPF_None)
    .Property("bIsTouchEvent", &ThisStruct::bIsTouchEvent, CPF_None)
    .Property("PressedButtons", &ThisStruct::PressedButtons, CPF_None);

IMPLEMENT_STRUCT(FEventReply).Property("bHandled", &ThisStruct::bHandled, CPF_None);
