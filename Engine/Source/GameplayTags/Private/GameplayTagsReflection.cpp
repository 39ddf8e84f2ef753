#include "GameplayTagAssetInterface.h"
#include "GameplayTagContainer.h"
#include "UObject/Object.h"

// A tag is saved and replicated as its full name; a container as its explicit tags (the implied
// parents are derived again from them).
IMPLEMENT_STRUCT(FGameplayTag).Property("TagName", &ThisStruct::TagName, CPF_Edit | CPF_EditConst | CPF_SaveGame);

IMPLEMENT_STRUCT(FGameplayTagContainer)
    .Property("GameplayTags", &ThisStruct::GameplayTags, CPF_BlueprintVisible | CPF_SaveGame);

IMPLEMENT_CLASS(UGameplayTagAssetInterface);
