#include "Framework/Application/SlateApplication.h"

#include "Math/UnrealMathUtility.h"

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
