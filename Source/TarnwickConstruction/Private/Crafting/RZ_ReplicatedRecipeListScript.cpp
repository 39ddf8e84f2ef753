// Script classes declare recipe lists as their own properties ("UPROPERTY(Replicated, SaveGame)
// FRZ_ReplicatedRecipeList Recipes;"): the holders of recipe lists are the gameplay scripts' classes.
#include "Crafting/RZ_ReplicatedRecipeList.h"
#include "ScriptHost.h"

namespace
{
UScriptStruct* ResolveRecipeListProperty(FScriptHost&, const FString& ScriptType)
{
    return ScriptType == TEXT("FRZ_ReplicatedRecipeList") ? FRZ_ReplicatedRecipeList::StaticStruct() : nullptr;
}

const bool GRecipeListPropertyResolver = [] {
    FScriptHost::AddPropertyStructResolver(&ResolveRecipeListProperty);
    return true;
}();
}
