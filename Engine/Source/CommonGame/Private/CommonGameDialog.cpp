/*
 * Registers the dialog types with reflection: each messaging result is paired with its name, and a
 * descriptor's header and body become editable properties.
 */
#include "CommonGameDialog.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ECommonMessagingResult)
    .Value("Confirmed", ECommonMessagingResult::Confirmed)
    .Value("Declined", ECommonMessagingResult::Declined)
    .Value("Cancelled", ECommonMessagingResult::Cancelled)
    .Value("Killed", ECommonMessagingResult::Killed)
    .Value("Unknown", ECommonMessagingResult::Unknown);

IMPLEMENT_CLASS(UCommonGameDialogDescriptor)
    .Property("Header", &ThisClass::Header, CPF_Edit)
    .Property("Body", &ThisClass::Body, CPF_Edit);
IMPLEMENT_CLASS(UCommonGameDialog);
