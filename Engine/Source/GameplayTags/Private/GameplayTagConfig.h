#pragma once

#include "CoreMinimal.h"
#include "GameplayTagsManager.h"

namespace UE::GameplayTags::Private
{
// Reads one entry of the tag list in configuration, struct text such as
// (Tag="Biome.Data.Forest",DevComment="Forest biome"). Keys ignore case, unknown keys are
// skipped, quoted values may escape \" and \\. False when the text is malformed or names no tag.
bool ParseGameplayTagTableRow(const FString& Text, FGameplayTagTableRow& OutRow);

// The tag list of the project's configuration (the "GameplayTags" configuration file, that is
// DefaultGameplayTags.ini with the user's layer on top), in file order; entries that do not
// parse are reported and left out.
TArray<FGameplayTagTableRow> ReadConfiguredGameplayTagRows();
}
