#include "Generation/RZ_ManualPCGSource.h"

#include "HAL/IConsoleManager.h"

IMPLEMENT_CLASS(URZ_ManualPCGSource)
    .Property("bActive", &ThisClass::bActive, CPF_Transient)
    .Property("bControlsScheduling", &ThisClass::bControlsScheduling, CPF_Transient)
    .Property("bSchedulingResumed", &ThisClass::bSchedulingResumed, CPF_Transient);

namespace RZ_ManualPCGSourceVariable
{
IConsoleVariable* FindRuntimeGenerationVariable()
{
    return IConsoleManager::Get().FindConsoleVariable(TEXT("pcg.RuntimeGeneration.Enable"));
}

// Writes Value unless the variable holds it already, keeping the priority it was set with.
void WriteRuntimeGeneration(IConsoleVariable& Variable, int32 Value)
{
    if (Variable.GetInt() == Value) return;
    Variable.Set(*FString::FromInt(Value), static_cast<EConsoleVariableFlags>(Variable.GetFlags() & ECVF_SetByMask));
}
} // namespace RZ_ManualPCGSourceVariable

void URZ_ManualPCGSource::TakeScheduling()
{
    if (bReleased) return;
    bControlsScheduling = true;
    const IConsoleVariable* Variable = RZ_ManualPCGSourceVariable::FindRuntimeGenerationVariable();
    if (Variable && !SavedRuntimeGeneration.IsSet()) SavedRuntimeGeneration = Variable->GetInt();
}

void URZ_ManualPCGSource::SetRuntimeGenerationEnabled(bool bEnable)
{
    // A released source has given the engine's scheduling back.
    if (!bControlsScheduling || bReleased) return;
    bSchedulingResumed |= bEnable;
    IConsoleVariable* Variable = RZ_ManualPCGSourceVariable::FindRuntimeGenerationVariable();
    if (!Variable) return;
    if (!SavedRuntimeGeneration.IsSet()) SavedRuntimeGeneration = Variable->GetInt();
    RequestedRuntimeGeneration = bEnable ? SavedRuntimeGeneration.GetValue() : 0;
    RZ_ManualPCGSourceVariable::WriteRuntimeGeneration(*Variable, RequestedRuntimeGeneration.GetValue());
}

void URZ_ManualPCGSource::Release(UWorld* World)
{
    if (bReleased) return;
    SetRuntimeGenerationEnabled(false);
    bActive = false;
    RestoreRuntimeGeneration();
    bReleased = true;
}

void URZ_ManualPCGSource::RestoreRuntimeGeneration()
{
    IConsoleVariable* Variable = bControlsScheduling ? RZ_ManualPCGSourceVariable::FindRuntimeGenerationVariable() : nullptr;
    if (Variable && SavedRuntimeGeneration.IsSet()) RZ_ManualPCGSourceVariable::WriteRuntimeGeneration(*Variable, SavedRuntimeGeneration.GetValue());
    RequestedRuntimeGeneration = SavedRuntimeGeneration;
}
