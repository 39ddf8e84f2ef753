#pragma once

#include "CoreMinimal.h"
#include "GameplayTagsManager.h"

namespace UE::GameplayTags::Private
{
// Reads one entry of the tag list in configuration, struct text such as
// (Tag="Biome.Data.Forest",DevComment="Forest biome"). Keys ignore case, unknown keys are
// skipped, quoted values may escape \" and \\. False when the text is malformed or names no tag.
bool ParseGameplayTagTableRow(const FString& Text, FGameplayTagTableRow& OutRow);

// The tag list of the project's configuration, in file order, with the rows that do not parse
// reported and left out. Empty while no configuration is loaded.
TArray<FGameplayTagTableRow> ReadConfiguredGameplayTagRows();
}
