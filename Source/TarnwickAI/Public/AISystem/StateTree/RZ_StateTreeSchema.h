#pragma once

#include "CoreMinimal.h"
#include "StateTree.h"

// The schema of creature brains: "Actor" is the character, with "AIController" and the character's
// "AbilitySystemComponent", all required.
class URZ_StateTreeSchema : public UStateTreeAIComponentSchema
{
    DECLARE_CLASS(URZ_StateTreeSchema, UStateTreeAIComponentSchema)

public:
    URZ_StateTreeSchema();
};
