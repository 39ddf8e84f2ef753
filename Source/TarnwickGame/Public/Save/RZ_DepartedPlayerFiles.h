#pragma once

#include "CoreMinimal.h"
#include "Containers/Set.h"

// The files a world save keeps of players who came and went. Each player's file is kept as long as
// the world is, under the player's identity, so a returning player gets its state back; a host open
// to anybody, though, sees strangers come and go, each leaving a file in every save slot. A
// departed player's file that holds nothing worth keeping (its records carry no value that a
// player joining now would not get as well: no item, attribute, effect or flag, only places and
// names) is a stranger's: a save keeps the newest of those only, by when each was written, up to
// a number. The files of players in the game, and any file with something in it, are never touched.
namespace RZ_DepartedPlayerFiles
{
// Whether a player's file holds a value worth keeping: in the data of any of its object records, a
// value that is not empty, false or zero (nested arrays and structs looked into). Transforms,
// names, links between records and the file's header are not data, nor are the records of the
// classes in GivenOnJoin (class paths): what the server gives every player from the world's state
// when it joins (the HUD's visibility, which follows the world's quests and lore) is no player's
// own. A file that cannot be read counts as worth keeping.
bool HoldsDataWorthKeeping(const FString& File, const TSet<FString>& GivenOnJoin = TSet<FString>());

// In PlayersFolder, the files ("<id>.json", with their ".bak" backups) of players not InPlay (by
// file name without ".json") that hold nothing worth keeping, beyond the newest MaxStrangers of
// them, are deleted, the oldest first. Returns how many players' files went; OutPruned, when given,
// gets their names (file names without ".json").
int32 PruneDepartedStrangers(const FString& PlayersFolder, const TSet<FString>& InPlay, int32 MaxStrangers,
                             const TSet<FString>& GivenOnJoin = TSet<FString>(), TSet<FString>* OutPruned = nullptr);
}
