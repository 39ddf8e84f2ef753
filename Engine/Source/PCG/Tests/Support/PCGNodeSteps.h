#pragma once

#include "PCGContext.h"
#include "PCGSettings.h"

#include <gtest/gtest.h>

// Runs the settings' element over Inputs (label, data) until it finishes, stepping it again as the
// scheduler steps an unfinished element; answers the steps taken. Every output must be on OutputPin.
inline int32 PCGStepUntilFinished(const UPCGSettings& Settings, TUniquePtr<FPCGContext>& Context,
                                  const TArray<TPair<FName, const UPCGData*>>& Inputs, FName OutputPin)
{
    constexpr int32 Limit = 10;
    Context = Settings.GetElement()->CreateContext();
    Context->Settings = &Settings;
    for (const TPair<FName, const UPCGData*>& Input : Inputs) Context->InputData.Add(Input.Value, Input.Key);
    int32 Steps = 1;
    while (!Settings.GetElement()->Execute(Context.get()) && Steps < Limit) ++Steps;
    EXPECT_LT(Steps, Limit) << "the element never finished";
    for (const FPCGTaggedData& Output : Context->OutputData.TaggedData) EXPECT_EQ(Output.Pin, OutputPin);
    return Steps;
}
