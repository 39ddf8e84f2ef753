// A player's favourites and the saved command groups: the identity that makes two lines the same
// favourite, the edits of both lists and the naming rules of groups. The lists live in the
// settings; every accepted change is written at once and announced to every console.

#include "RZ_ConsoleCatalogue.h"
#include "RZ_ConsoleEditorSettings.h"
#include "RZ_ConsoleGroups.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleResolution.h"
#include "RZ_ConsoleSubsystem.h"

#include <cwctype>

namespace
{
FText GroupText(const TCHAR* Key, const TCHAR* Text)
{
    return FText::AsLocalizable_Advanced(TEXT("RZConsoleGroups"), Key, Text);
}

// Takes the entry at From out and puts it back so that it ends up at To; false when nothing moves.
template <typename T>
bool MoveEntry(TArray<T>& List, int32 From, int32 To)
{
    // To is the final index, valid in the list as it was. Moving 0 to 2 in [A, B, C] removes A,
    // leaving [B, C], and inserting at 2 gives [B, C, A].
    if (From == To || !List.IsValidIndex(From) || !List.IsValidIndex(To)) return false;
    T Entry = MoveTemp(List[From]);
    List.RemoveAt(From);
    List.Insert(MoveTemp(Entry), To);
    return true;
}

bool IsOnlyDigits(const FString& Name)
{
    // Nine digits fit an int32 whatever they are. A longer run of digits is not counted as a
    // number here and so passes as a name.
    if (Name.IsEmpty() || Name.Len() > 9) return false;
    for (const TCHAR Character : Name)
    {
        if (Character < TEXT('0') || Character > TEXT('9')) return false;
    }
    return true;
}
} // namespace

void URZ_ConsoleSubsystem::CopyFavourites()
{
    // When the settings no longer exist, the copy made earlier is kept.
    if (const URZ_ConsoleEditorSettings* Settings = URZ_ConsoleEditorSettings::GetIfAlive()) Favourites = Settings->FavouriteCommands;
}

void URZ_ConsoleSubsystem::CopyGroups()
{
    if (const URZ_ConsoleEditorSettings* Settings = URZ_ConsoleEditorSettings::GetIfAlive()) Groups = Settings->CommandGroups;
}

FString URZ_ConsoleSubsystem::GetCommandIdentity(const FString& Command) const
{
    // The identity is rebuilt from words, so spacing between them makes no difference. A line
    // without words stands for itself.
    const TArray<FRZ_ConsoleToken> Words = RZ_Console::Tokenize(Command);
    if (Words.IsEmpty()) return Command;
    const FString& First = Words[0].Text;
    if (const URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::GetIfBuilt())
    {
        const URZ_ConsoleCommandBuilder* Declared = Registry->FindCommand(First);
        const FRZ_ConsoleAliasOptions* Alias = Declared ? Declared->AliasOptions.Find(First.ToLower()) : nullptr;
        // An alias with a fixed value is the same favourite as its command with that value written
        // out: if Alias sets Name to true, it becomes "Name true". Further words are left out of
        // the identity in this case.
        if (Alias && Alias->Value.IsSet()) return Declared->CommandName + (Alias->Value.GetValue() ? TEXT(" true") : TEXT(" false"));
    }
    const FRZ_ConsoleCommandLookup Lookup = RZ_Console::LookupCommand(GetPlayerController(), First);
    // A name the lookup does not know keeps its typed form, so unknown commands can be favourites
    // too.
    FString Identity = Lookup.DisplayName.IsEmpty() ? First : Lookup.DisplayName;
    for (int32 Index = 1; Index < Words.Num(); ++Index) Identity += TEXT(" ") + RZ_Console::QuoteArgument(Words[Index].Text);
    return Identity;
}

bool URZ_ConsoleSubsystem::IsFavourite(const FString& Command) const
{
    const FString Identity = GetCommandIdentity(Command);
    // Stored lines keep the text they were saved with, so both sides are turned into identities
    // before comparing, without regard to case.
    return Favourites.ContainsByPredicate([&](const FString& Favourite) { return GetCommandIdentity(Favourite).Equals(Identity, ESearchCase::IgnoreCase); });
}

void URZ_ConsoleSubsystem::ToggleFavourite(const FString& Command)
{
    const FString Identity = GetCommandIdentity(Command);
    const FString* Same =
        Favourites.FindByPredicate([&](const FString& Favourite) { return GetCommandIdentity(Favourite).Equals(Identity, ESearchCase::IgnoreCase); });
    // The stored spelling is used when the favourite exists, because the removal below compares
    // text and not identities. Toggling "Name true" can thus remove an entry saved under an alias.
    // Being a copy, it does not depend on Favourites staying unchanged.
    const FString Text = Same ? *Same : Command;
    const URZ_ConsoleEditorSettings* Settings = URZ_ConsoleEditorSettings::GetIfAlive();
    if (Text.TrimStartAndEnd().IsEmpty() || !Settings) return;
    TArray<FString> List = Settings->FavouriteCommands;
    // Removing nothing means the line was not in the list yet, and only then is it added.
    const int32 Removed = List.RemoveAll([&](const FString& Entry) { return Entry.Equals(Text, ESearchCase::IgnoreCase); });
    if (Removed == 0) List.Add(Text);
    URZ_ConsoleEditorSettings::ReplaceFavourites(List);
}

void URZ_ConsoleSubsystem::MoveFavourite(int32 From, int32 To)
{
    const URZ_ConsoleEditorSettings* Settings = URZ_ConsoleEditorSettings::GetIfAlive();
    if (!Settings) return;
    TArray<FString> List = Settings->FavouriteCommands;
    // A move that changes nothing is not written or announced.
    if (MoveEntry(List, From, To)) URZ_ConsoleEditorSettings::ReplaceFavourites(List);
}

int32 URZ_ConsoleSubsystem::AddGroup()
{
    const URZ_ConsoleEditorSettings* Settings = URZ_ConsoleEditorSettings::GetIfAlive();
    if (!Settings) return -1;
    TArray<FRZ_ConsoleCommandGroup> List = Settings->CommandGroups;
    const int32 Count = List.Num();
    // Counting starts after the present number of groups and skips taken names: with three groups
    // it tries Group4, then Group5 if that exists.
    int32 Number = Count + 1;
    while (RZ_Console::FindGroup(FString::Printf(TEXT("Group%d"), Number)).IsSet()) ++Number;
    List.Add({FString::Printf(TEXT("Group%d"), Number), {}});
    URZ_ConsoleEditorSettings::ReplaceGroups(List);
    // The old count is the index of the group just appended; -1 is returned above when the
    // settings are gone.
    return Count;
}

void URZ_ConsoleSubsystem::RemoveGroup(int32 Index)
{
    const URZ_ConsoleEditorSettings* Settings = URZ_ConsoleEditorSettings::GetIfAlive();
    if (!Settings || !Settings->CommandGroups.IsValidIndex(Index)) return;
    TArray<FRZ_ConsoleCommandGroup> List = Settings->CommandGroups;
    List.RemoveAt(Index);
    URZ_ConsoleEditorSettings::ReplaceGroups(List);
}

void URZ_ConsoleSubsystem::MoveGroup(int32 From, int32 To)
{
    const URZ_ConsoleEditorSettings* Settings = URZ_ConsoleEditorSettings::GetIfAlive();
    if (!Settings) return;
    TArray<FRZ_ConsoleCommandGroup> List = Settings->CommandGroups;
    if (MoveEntry(List, From, To)) URZ_ConsoleEditorSettings::ReplaceGroups(List);
}

void URZ_ConsoleSubsystem::SetGroupCommands(int32 Index, const TArray<FString>& Commands)
{
    const URZ_ConsoleEditorSettings* Settings = URZ_ConsoleEditorSettings::GetIfAlive();
    if (!Settings || !Settings->CommandGroups.IsValidIndex(Index)) return;
    TArray<FRZ_ConsoleCommandGroup> List = Settings->CommandGroups;
    // Replaces the group's whole command list with the given one, without checking or trimming its
    // lines.
    List[Index].Commands = Commands;
    URZ_ConsoleEditorSettings::ReplaceGroups(List);
}

// Returns the reason for refusing the name, or an empty text when it is acceptable. The checks run
// in order, so only the first problem is told.
FText URZ_ConsoleSubsystem::ValidateGroupName(const FString& Name, int32 OwnIndex)
{
    if (Name.IsEmpty()) return GroupText(TEXT("EmptyName"), TEXT("Enter a group name."));
    for (const TCHAR Character : Name)
    {
        if (std::iswspace(static_cast<wint_t>(Character)) || Character == TEXT('"'))
        {
            return GroupText(TEXT("NameSpaces"), TEXT("Group names cannot contain spaces or quotes."));
        }
    }
    if (IsOnlyDigits(Name))
    {
        return GroupText(TEXT("NumericName"), TEXT("Group names cannot be only digits: a number selects a group by its position."));
    }
    const TOptional<int32> Existing = RZ_Console::FindGroup(Name);
    // A match at OwnIndex is the group being renamed, so keeping its name is no conflict.
    if (Existing && *Existing != OwnIndex)
    {
        const FString& Other = URZ_ConsoleEditorSettings::Get()->CommandGroups[*Existing].Name;
        return FText::Format(GroupText(TEXT("DuplicateName"), TEXT("Another group is already named {0}.")), FText::FromString(Other));
    }
    return FText::GetEmpty();
}

FText URZ_ConsoleSubsystem::RenameGroup(int32 Index, const FString& Name)
{
    const URZ_ConsoleEditorSettings* Settings = URZ_ConsoleEditorSettings::GetIfAlive();
    // An empty result here means that nothing was renamed, not that a name was accepted; a caller
    // cannot tell the two apart by the text.
    if (!Settings || !Settings->CommandGroups.IsValidIndex(Index)) return FText::GetEmpty();
    // Trimmed before the check, so that " Mine " is saved as "Mine" instead of being refused for
    // its outer spaces. Spaces inside the name are still refused.
    const FString Trimmed = Name.TrimStartAndEnd();
    const FText Refusal = ValidateGroupName(Trimmed, Index);
    if (!Refusal.IsEmpty()) return Refusal;
    TArray<FRZ_ConsoleCommandGroup> List = Settings->CommandGroups;
    List[Index].Name = Trimmed;
    URZ_ConsoleEditorSettings::ReplaceGroups(List);
    return FText::GetEmpty();
}
