#pragma once

#include "CoreMinimal.h"
#include "RZ_SaveLoadHandler.h"

// The save-load handler of ability system components. It keeps the base values of the component's
// attributes whose property is flagged SaveGame in the member "Attributes" of the component's record:
// one number per attribute, named by the attribute's name. Loading overrides each of those base
// values through the component's attribute modification, which only the authority performs.
class URZ_SaveLoadHandler_ASC : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(URZ_SaveLoadHandler_ASC, URZ_SaveLoadHandler)

public:
    URZ_SaveLoadHandler_ASC() = default;

    // Adds "Attributes" when at least one attribute qualifies.
    void OnSaved(UObject* Object, TSharedPtr<FJsonObject> Record) override;
    // Applies the saved base values. An attribute without a member, or whose member is not a number
    // a float can hold, keeps its value.
    void OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record) override;
};
