#pragma once

// The generation preview's steps: for each world-creation task class the preview supports, the
// preview task class that performs the same stage without the gameplay side effects. Registered
// statically; a world-creation task class without a step has no preview.

#include "CoreMinimal.h"
#include "Internationalization/Text.h"
#include "Model/RZ_WorldDebugRegistry.h"

class UClass;

// The value of a generation-step registration.
struct FRZ_WorldDebugGenerationStep
{
    // The world-creation task class (a URZ_Task subclass) the step stands for.
    UClass* (*SourceTaskClass)() = nullptr;
    // A small step number; two steps may share one.
    uint8 Kind = 0;
    // The display label; empty for the generating steps.
    FText Label;
    // The preview task class (a URZ_WorldDebugPreviewTask subclass) that stands in for the source task.
    UClass* (*PreviewTaskClass)() = nullptr;
};

// The process-wide registry of the generation steps, made on first use.
TRZ_WorldDebugRegistry<FRZ_WorldDebugGenerationStep>& GetWorldDebugGenerationStepRegistry();
