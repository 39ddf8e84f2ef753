#include "FunctionLibraries/RZ_AnimationFunctionLibrary.h"

#include "Animation/AnimMontage.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_AnimationFunctionLibrary)
    .Function("GetMontageSectionLength", &ThisClass::GetMontageSectionLength, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"Montage", "MontageSectionName"})
    .Function("GetMontageSectionStartTime", &ThisClass::GetMontageSectionStartTime, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"Montage", "MontageSectionName"});

TOptional<double> URZ_AnimationFunctionLibrary::GetMontageSectionLength(const UAnimMontage* Montage, FName MontageSectionName)
{
    const int32 Index = Montage ? Montage->GetSectionIndex(MontageSectionName) : INDEX_NONE;
    if (Index == INDEX_NONE) return {};
    return static_cast<double>(Montage->GetSectionLength(Index));
}

TOptional<double> URZ_AnimationFunctionLibrary::GetMontageSectionStartTime(const UAnimMontage* Montage, FName MontageSectionName)
{
    const int32 Index = Montage ? Montage->GetSectionIndex(MontageSectionName) : INDEX_NONE;
    if (Index == INDEX_NONE || !Montage->CompositeSections.IsValidIndex(Index)) return {};
    return static_cast<double>(Montage->CompositeSections[Index].StartTime);
}
