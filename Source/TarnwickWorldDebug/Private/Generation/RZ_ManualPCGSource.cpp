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

using namespace RZ_ManualPCGSourceVariable;

void URZ_ManualPCGSource::SetRuntimeGenerationEnabled(bool bEnable)
{
    if (!bControlsScheduling) return;
    bSchedulingResumed |= bEnable;
    IConsoleVariable* Variable = FindRuntimeGenerationVariable();
    if (!Variable) return;
    if (!SavedRuntimeGeneration.IsSet()) SavedRuntimeGeneration = Variable->GetInt();
    RequestedRuntimeGeneration = bEnable ? SavedRuntimeGeneration.GetValue() : 0;
    WriteRuntimeGeneration(*Variable, RequestedRuntimeGeneration.GetValue());
}

void URZ_ManualPCGSource::RestoreRuntimeGeneration()
{
    if (!SavedRuntimeGeneration.IsSet()) return;
    if (IConsoleVariable* Variable = FindRuntimeGenerationVariable()) WriteRuntimeGeneration(*Variable, SavedRuntimeGeneration.GetValue());
    SavedRuntimeGeneration.Reset();
    RequestedRuntimeGeneration.Reset();
}
