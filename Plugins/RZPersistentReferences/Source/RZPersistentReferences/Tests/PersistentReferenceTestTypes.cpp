/*
 * Gives the test helper classes their out-of-line bodies and reflection entries, so that delegates
 * and scripts can reach them by name.
 */
#include "PersistentReferenceTestTypes.h"

#include "RZ_ReferenceSubsystem.h"
#include "UObject/ReflectedCall.h"

void UReferenceTestListener::HandleChanged()
{
    ++Heard;
    if (!Churn) return;
    const FRZ_PersistentReference Reference{Identity};
    const FRZ_ReferenceBinding Current = Churn->BeginBinding(Target, Reference);
    // Binding an object that is still bound keeps its generation, so this withdrawal is what makes
    // the next binding a new one.
    Churn->Withdraw(Current);
    Churn->Publish(Churn->BeginBinding(Target, Reference));
}

IMPLEMENT_CLASS(UReferenceTestComponent);
IMPLEMENT_CLASS(UReferenceTestOtherComponent);
void UReferenceTestListener::Touch()
{
    // Dispatching by name lets a script override run in place of the native default.
    ProcessEventWithArgs(this, TEXT("Touch"));
}

IMPLEMENT_CLASS(UReferenceTestListener)
    .Function("HandleChanged", &UReferenceTestListener::HandleChanged)
    .Event("Touch", &UReferenceTestListener::Touch_Implementation);
IMPLEMENT_CLASS(UReferenceTestLibrary)
    .Function("GetTarget", &UReferenceTestLibrary::GetTarget, FUNC_BlueprintCallable)
    .Function("GetContext", &UReferenceTestLibrary::GetContext, FUNC_BlueprintCallable)
    .Function("GetUnbound", &UReferenceTestLibrary::GetUnbound, FUNC_BlueprintCallable);
