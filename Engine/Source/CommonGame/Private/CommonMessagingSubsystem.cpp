/*
 * Records and logs each requested message, then answers at once with Killed, so a caller waiting
 * for its result goes on without any dialog. Both show methods record through NoteShown and log
 * the entry it has just added to ShownMessages.
 */
#include "CommonMessagingSubsystem.h"

#include "CommonGameLog.h"
#include "UObject/Class.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCommonMessagingSubsystem);

bool UCommonMessagingSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    TArray<UClass*> Derived;
    GetDerivedClasses(GetClass(), Derived, true);
    for (const UClass* Class : Derived)
    {
        // One loaded concrete subclass is enough for this class to stand aside; abstract
        // subclasses don't count, as they can't be created in its place.
        if (!Class->HasAnyClassFlags(CLASS_Abstract)) return false;
    }
    return Super::ShouldCreateSubsystem(Outer);
}

void UCommonMessagingSubsystem::NoteShown(ECommonMessageKind Kind, const UCommonGameDialogDescriptor* DialogDescriptor)
{
    FCommonMessageDescriptor Shown;
    Shown.Kind = Kind;
    if (DialogDescriptor)
    {
        Shown.Header = DialogDescriptor->Header;
        Shown.Body = DialogDescriptor->Body;
    }
    ShownMessages.Add(Shown);
}

void UCommonMessagingSubsystem::ShowConfirmation(UCommonGameDialogDescriptor* DialogDescriptor, FCommonMessagingResultDelegate ResultCallback)
{
    NoteShown(ECommonMessageKind::Confirmation, DialogDescriptor);
    // NoteShown adds an entry even for a null descriptor, so Last() is valid and the texts are
    // empty. The reference must be used before the callback runs, since a callback that shows
    // another message can reallocate the array.
    const FCommonMessageDescriptor& Shown = ShownMessages.Last();
    UE_LOG(LogCommonGame, Log, TEXT("%s: %s"), *Shown.Header.ToString(), *Shown.Body.ToString());
    ResultCallback.ExecuteIfBound(ECommonMessagingResult::Killed);
}

void UCommonMessagingSubsystem::ShowError(UCommonGameDialogDescriptor* DialogDescriptor, FCommonMessagingResultDelegate ResultCallback)
{
    NoteShown(ECommonMessageKind::Error, DialogDescriptor);
    const FCommonMessageDescriptor& Shown = ShownMessages.Last();
    UE_LOG(LogCommonGame, Error, TEXT("%s: %s"), *Shown.Header.ToString(), *Shown.Body.ToString());
    ResultCallback.ExecuteIfBound(ECommonMessagingResult::Killed);
}
