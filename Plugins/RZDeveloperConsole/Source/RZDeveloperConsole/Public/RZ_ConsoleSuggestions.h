#pragma once

#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "RZ_ConsoleCatalogue.h"
#include "RZ_ConsoleResolution.h"
#include "UObject/WeakObjectPtrTemplates.h"

class APawn;
class APlayerController;
class UClass;
class UWorld;

namespace RZ_Console
{
// The word that sends an ability-system alias to the server.
inline constexpr const TCHAR* ServerSwitch = TEXT("-server");

// For an ability-system alias: once "-server" is typed (word i), a switch argument takes position
// i - 1 so the following words meet the arguments shifted by one; before that, "-server" is offered
// among the first argument's values. Other lookups come back unchanged.
FRZ_ConsoleCommandLookup AdjustLookupForSwitch(const FRZ_ConsoleCommandLookup& Lookup, const TArray<FRZ_ConsoleToken>& Words);
// The usage of a command: " <Name>" for a required argument, " [Name=default]" or " [Name]" for
// one that may be left out.
FString FormatUsage(const FRZ_ConsoleCommandLookup& Lookup);
// A non-empty text without spaces, tabs and double quotes as it is; anything else in double quotes
// with backslashes doubled and double quotes escaped.
FString QuoteIfNeeded(const FString& Text);
// Stable, by label ignoring case.
void StableSortOptionsByLabel(TArray<FRZ_ConsoleOption>& Options);
// Keeps the first option of each value (ignoring case).
void RemoveDuplicateOptionValues(TArray<FRZ_ConsoleOption>& Options);
}

// One row of the suggestion list: an option of the listed array, or the typed-value row.
struct FRZ_ConsoleSuggestionRow
{
    int32 Index = 0;
    bool bIsOption = true;
};

// What the console offers for the word at the caret: command names in the first word, the known
// values of the argument at the caret after it, ranked into rows, with the help line of the command
// being typed. One per console; game thread only.
class FRZ_ConsoleSuggestions
{
public:
    // Recomputes the rows for a line and caret (none while a history record is recalled).
    void Update(APlayerController* Player, UWorld* World, const FString& Input, int32 Cursor, bool bHistoryRecalled);
    // The catalogue is built again at the next update, and providers are asked again.
    void Invalidate();
    void ForgetValues() { ValueRequestKey.Reset(); }
    // Whether a provider asked at the last update was still making its answer (ask again shortly).
    bool WasProviderPending() const { return bProviderPending; }

    // The option of a row; a default option for an index that is not a row.
    FRZ_ConsoleOption GetSuggestion(int32 Index) const;
    int32 GetSuggestionCount() const { return Rows.Num(); }
    // What the argument at the caret asks its providers about: the player and the whole word typed at
    // the argument's place; the default context when the command is not in the catalogue.
    FRZ_ConsoleValueContext GetValueContext(APlayerController* Player, const FString& Input) const;
    // The row's value as it goes into the line: quoted when it is an argument.
    FString GetSuggestionInsertText(int32 Index) const;
    // Puts the selected row into the line in place of the word at the caret; with bCycle a repeated
    // application takes the next row, always replacing the same word of the line as first typed.
    // False when no row is selected.
    bool ApplySelected(bool bCycle, FString& InOutInput, int32& OutCursor);
    // A line typed by hand ends the cycling.
    void OnTyped() { bSuggestionApplied = false; }
    bool WasApplied() const { return bSuggestionApplied; }
    // Whether the rows are command names (else values of an argument).
    bool IsListingCommands() const { return bListingCommands; }
    void Clear();
    // The rows go (the help line stays).
    void DropRows()
    {
        Rows.Reset();
        Selected.Reset();
    }

    TOptional<int32> Selected;
    FString HelpCommand;
    FString HelpArguments;
    FString HelpDescription;
    FString ActiveCommand;
    FString ActiveArgument;
    int32 Revision = 0;
    int32 TokenStart = 0;
    int32 TokenEnd = 0;
    FString TypedText;
    const TArray<FRZ_ConsoleCommandLookup>& GetCatalogue() const { return Catalogue; }
    const FRZ_ConsoleCommandLookup* FindEntry(const FString& Name) const;

    // An update costs what changed: a provider's answer equal to the one the rows were made from is
    // neither copied nor sorted again, and a typed word that extends the last one ranks only the
    // options that matched it. Off, every update copies, sorts and ranks everything afresh (the same
    // rows; tests hold the fast path against it).
    void SetIncrementalRefresh(bool bOn) { bIncremental = bOn; }
    // What the last update did: how many options its ranking looked at, and whether it built the
    // value list again from the providers' answers.
    int32 GetLastRankVisits() const { return LastRankVisits; }
    bool WasValueListRebuilt() const { return bValueListRebuilt; }

private:
    void RebuildCatalogue(APlayerController* Player, UWorld* World);
    void RefreshValues(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleCommandLookup* Entry, const FRZ_ConsoleArgumentSpec* Argument);
    void Rank(const FRZ_ConsoleArgumentSpec* Argument);
    const TArray<FRZ_ConsoleOption>& Listed() const { return bListingCommands ? CommandOptions : ValueOptions; }

    TArray<FRZ_ConsoleCommandLookup> Catalogue;
    // The catalogue entry of the command being typed, as its typed words see it.
    FRZ_ConsoleCommandLookup ActiveLookup;
    // World, controller class, pawn class, cheat-manager class.
    TWeakObjectPtr<UWorld> KeyWorld;
    const UClass* KeyController = nullptr;
    const UClass* KeyPawn = nullptr;
    const UClass* KeyCheats = nullptr;
    bool bHasCatalogue = false;
    TMap<FString, int32> CatalogueIndex;
    TArray<FRZ_ConsoleOption> CommandOptions;
    TArray<FRZ_ConsoleOption> ValueOptions;
    FRZ_ConsoleOption TypedValueOption;
    TArray<FRZ_ConsoleSuggestionRow> Rows;
    bool bListingCommands = true;
    TOptional<FString> ValueRequestKey;
    TWeakObjectPtr<APlayerController> ValueRequestPlayer;
    TWeakObjectPtr<APawn> ValueRequestPawn;
    TOptional<double> ValueRequestTime;
    bool bProviderPending = false;
    FString SuggestionBaseInput;
    bool bSuggestionApplied = false;

    bool bIncremental = true;
    // Counts every change of the listed arrays (commands or values).
    int32 ListedRevision = 0;
    int32 CatalogueRevision = 0;
    // What the value list was made from: the catalogue, the argument's own options, default and
    // providers, and the answers of providers that had finished (a pending provider's answer is not held, so it may go on growing
    // its list in place).
    struct FValueSource
    {
        int32 Catalogue = -1;
        bool bArgument = false;
        bool bNumeric = false;
        TArray<FRZ_ConsoleOption> Declared;
        TOptional<FString> Default;
        TArray<const UObject*> Providers;
        TArray<TSharedPtr<const TArray<FRZ_ConsoleOption>>> Answers;
    };
    TOptional<FValueSource> ValuesMadeFrom;
    // The last ranking: the listed array's revision, the typed word, and the options that matched it
    // (ascending), which are all a longer word can still match.
    struct FRanked
    {
        int32 Revision = -1;
        bool bCommands = true;
        FString Typed;
        TArray<int32> Matched;
    };
    TOptional<FRanked> Ranked;
    int32 LastRankVisits = 0;
    bool bValueListRebuilt = false;
};
