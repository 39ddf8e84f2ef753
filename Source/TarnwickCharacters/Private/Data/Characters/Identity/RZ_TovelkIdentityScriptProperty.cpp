// Script classes declare identity descriptions as their own properties ("UPROPERTY()
// FRZ_TovelkIdentityDescription Identity;"): the game scripts' spawn settings name the identity they
// spawn that way.
#include "Data/Characters/Identity/RZ_TovelkIdentityTypes.h"
#include "ScriptHost.h"

namespace
{
UScriptStruct* ResolveIdentityDescriptionProperty(FScriptHost&, const FString& ScriptType)
{
    return ScriptType == TEXT("FRZ_TovelkIdentityDescription") ? FRZ_TovelkIdentityDescription::StaticStruct() : nullptr;
}

const bool GIdentityDescriptionPropertyResolver = [] {
    FScriptHost::AddPropertyStructResolver(&ResolveIdentityDescriptionProperty);
    return true;
}();
}
