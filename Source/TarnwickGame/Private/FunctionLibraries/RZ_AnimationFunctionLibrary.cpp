/*
 * Gives scripts read access to animation notifies and montage sections. The functions keep no
 * state and are registered as pure. Section lookups go from name to index to value, and a missing
 * montage or section comes back as an unset optional, so it can't be mistaken for a real time of
 * 0.
 */
#include "FunctionLibraries/RZ_AnimationFunctionLibrary.h"

#include "Animation/AnimMontage.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_AnimationFunctionLibrary)
    .Function("GetAnimNotifies", &ThisClass::GetAnimNotifies, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"AnimSequence"})
    .Function("GetAnimNotifyTriggerTime", &ThisClass::GetAnimNotifyTriggerTime, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"AnimNotify"})
    .Function("GetAnimNotifyTriggerEndTime", &ThisClass::GetAnimNotifyTriggerEndTime, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"AnimNotify"})
    .Function("GetMontageSectionLength", &ThisClass::GetMontageSectionLength, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"Montage", "MontageSectionName"})
    .Function("GetMontageSectionStartTime", &ThisClass::GetMontageSectionStartTime, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"Montage", "MontageSectionName"});

TArray<FAnimNotifyEvent> URZ_AnimationFunctionLibrary::GetAnimNotifies(const UAnimSequenceBase* AnimSequence)
{
    // The result is a copy, so changing it leaves the asset untouched; an invalid sequence gives
    // an empty array.
    return IsValid(AnimSequence) ? AnimSequence->Notifies : TArray<FAnimNotifyEvent>();
}

float URZ_AnimationFunctionLibrary::GetAnimNotifyTriggerTime(const FAnimNotifyEvent& AnimNotify)
{
    return AnimNotify.GetTriggerTime();
}

float URZ_AnimationFunctionLibrary::GetAnimNotifyTriggerEndTime(const FAnimNotifyEvent& AnimNotify)
{
    return AnimNotify.GetEndTriggerTime();
}

TOptional<double> URZ_AnimationFunctionLibrary::GetMontageSectionLength(const UAnimMontage* Montage, FName MontageSectionName)
{
    const int32 Index = Montage ? Montage->GetSectionIndex(MontageSectionName) : INDEX_NONE;
    // A null montage also ends up as INDEX_NONE, so the dereference below is reached only with a
    // real montage.
    if (Index == INDEX_NONE) return {};
    return static_cast<double>(Montage->GetSectionLength(Index));
}

TOptional<double> URZ_AnimationFunctionLibrary::GetMontageSectionStartTime(const UAnimMontage* Montage, FName MontageSectionName)
{
    const int32 Index = Montage ? Montage->GetSectionIndex(MontageSectionName) : INDEX_NONE;
    // The index test must come first: it stops the evaluation before a null montage is
    // dereferenced. A first section starting at 0.0 still returns a set value.
    if (Index == INDEX_NONE || !Montage->CompositeSections.IsValidIndex(Index)) return {};
    return static_cast<double>(Montage->CompositeSections[Index].StartTime);
}
