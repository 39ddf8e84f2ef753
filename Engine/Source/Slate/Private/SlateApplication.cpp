#include "Framework/Application/SlateApplication.h"

#include "Math/UnrealMathUtility.h"
#include "Widgets/SWidget.h"

FSlateApplication& FSlateApplication::Get()
{
    static FSlateApplication Application;
    return Application;
}

void FSlateRenderer::SetColorVisionDeficiencyType(EColorVisionDeficiency Type, int32 Severity, bool bCorrect, bool bShowCorrection)
{
    DeficiencyType = Type;
    DeficiencySeverity = FMath::Clamp(Severity, 0, 10);
    bCorrectDeficiency = bCorrect;
    bShowCorrectionWithDeficiency = bShowCorrection;
    ++NumChanges;
}

void FSlateRenderer::ResetColorVisionDeficiency()
{
    *this = FSlateRenderer();
}

FSlateUser* FSlateApplication::GetUser(int32 UserIndex)
{
    if (UserIndex < 0) return nullptr;
    while (Users.Num() <= UserIndex) Users.Add(MakeUnique<FSlateUser>(Users.Num()));
    return Users[UserIndex].get();
}

void FSlateApplication::SetUserFocus(int32 UserIndex, const TSharedPtr<SWidget>& Widget, EFocusCause Cause)
{
    FSlateUser* User = GetUser(UserIndex);
    if (!User) return;
    const TSharedPtr<SWidget> Previous = User->GetFocusedWidget();
    FocusChangingEvent.Broadcast(UserIndex, Previous, Widget, Cause);
    User->FocusedWidget = Widget;
    if (Widget && Widget != Previous) Widget->OnFocusReceived(FFocusEvent(Cause, static_cast<uint32>(UserIndex)));
}

void FSlateApplication::SetActive(bool bInActive)
{
    if (bActive == bInActive) return;
    bActive = bInActive;
    ActivationStateChangedEvent.Broadcast(bActive);
}

void FSlateApplication::ResetUsers()
{
    Users.Empty();
    bInitialized = false;
    bActive = true;
}
