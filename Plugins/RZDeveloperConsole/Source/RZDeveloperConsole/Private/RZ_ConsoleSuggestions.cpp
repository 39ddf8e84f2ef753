/*
 * Turns a console input line and cursor position into ranked completions, and writes a chosen one
 * back into the line. Update drives the work: it refreshes the command catalogue, finds the word
 * under the cursor, gathers values when that word is an argument, and ranks the matches. Rows
 * holds positions into the current option list rather than copies, so it has meaning only beside
 * the list it was ranked from. Catalogue, value request, value list and last match set are cached
 * separately, and revision counters tell the later stages when positions have gone stale. The
 * getters and ApplySelected read the state left by the last Update, so they have to follow it.
 */
#include "RZ_ConsoleSuggestions.h"

#include "Engine/World.h"
#include "GameFramework/CheatManager.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleResolution.h"

#include <algorithm>

namespace
{
// The tests run in order and the first hit wins: an entry that is both shadowed and a server
// command reads "shadowed by earlier receiver", with its Source in front.
FString CommandStatus(const FRZ_ConsoleCommandLookup& Entry)
{
    const TCHAR* Where = Entry.bShadowed                        ? TEXT("shadowed by earlier receiver")
                         : Entry.bServer                        ? TEXT("Server")
                         : Entry.bVariable || Entry.bExecFunction ? TEXT("Local")
                                                                : TEXT("Command-defined");
    return Entry.Source + TEXT(" | ") + Where;
}

const URZ_ConsoleValueProvider* FindProvider(const UClass* ProviderClass)
{
    return ProviderClass ? URZ_ConsoleRegistry::Get()->FindProvider(ProviderClass) : nullptr;
}

// Strings are compared case-sensitively because FString's own == ignores case, and a provider that
// changes just the case of a label must still cause a rebuild.
bool SameSuggestionOption(const FRZ_ConsoleOption& A, const FRZ_ConsoleOption& B)
{
    return A.Value.Equals(B.Value, ESearchCase::CaseSensitive) && A.Label.Equals(B.Label, ESearchCase::CaseSensitive) &&
           A.Detail.Equals(B.Detail, ESearchCase::CaseSensitive) && A.Status.Equals(B.Status, ESearchCase::CaseSensitive) && A.Icon == B.Icon &&
           A.Provider == B.Provider && A.Identity == B.Identity && A.AssetPath == B.AssetPath && A.Resolution == B.Resolution &&
           A.Destination == B.Destination && A.Origin == B.Origin && A.ContextRevision == B.ContextRevision;
}

// The same answer: the very list handed out before, or one equal to it option by option.
bool SameSuggestionAnswer(const TSharedPtr<const TArray<FRZ_ConsoleOption>>& Held, const TSharedRef<const TArray<FRZ_ConsoleOption>>& Offered)
{
    if (!Held) return false;
    // A provider that hands out the same shared list again is recognised by address, which skips
    // the walk over its options.
    if (Held.get() == &Offered.Get()) return true;
    if (Held->Num() != Offered->Num()) return false;
    for (int32 Index = 0; Index < Held->Num(); ++Index)
    {
        if (!SameSuggestionOption((*Held)[Index], (*Offered)[Index])) return false;
    }
    return true;
}
}

namespace RZ_Console
{
// Required arguments appear as <Name>, those with a default or marked optional as [Name] or
// [Name=Default]. A required Target followed by Count with default 1 gives " <Target> [Count=1]",
// with a leading space so it can follow a command name.
FString FormatUsage(const FRZ_ConsoleCommandLookup& Lookup)
{
    FString Usage;
    const URZ_ConsoleCommandBuilder* Declaration = Lookup.Definition.Get();
    if (Declaration && Declaration->bAbilitySystemAlias) Usage += FString(TEXT(" [")) + ServerSwitch + TEXT("]");
    for (const FRZ_ConsoleArgumentSpec& Argument : Lookup.Arguments)
    {
        // An alias already shows the switch through the prefix above, so the switch argument that
        // AdjustLookupForSwitch inserts would otherwise be printed twice.
        if (Argument.bSwitch) continue;
        if (!Argument.DefaultValue.IsSet() && !Argument.bOptionalOmitted)
        {
            Usage += TEXT(" <") + Argument.Name + TEXT(">");
            continue;
        }
        Usage += TEXT(" [") + Argument.Name;
        // Quoting makes an empty default visible as ="" instead of a bare equals sign.
        if (Argument.DefaultValue.IsSet()) Usage += TEXT("=") + QuoteIfNeeded(Argument.DefaultValue.GetValue());
        Usage += TEXT("]");
    }
    return Usage;
}

// Returns a copy in which argument positions line up with the typed words, leaving the catalogue
// entry untouched. Entries that are not ability-system aliases come back unchanged.
FRZ_ConsoleCommandLookup AdjustLookupForSwitch(const FRZ_ConsoleCommandLookup& Lookup, const TArray<FRZ_ConsoleToken>& Words)
{
    FRZ_ConsoleCommandLookup Adjusted = Lookup;
    const URZ_ConsoleCommandBuilder* Declaration = Lookup.Definition.Get();
    if (!Declaration || !Declaration->bAbilitySystemAlias) return Adjusted;
    FRZ_ConsoleOption Forward;
    Forward.Value = Forward.Label = ServerSwitch;
    Forward.Detail = TEXT("Forward to server");
    for (int32 Index = 1; Index < Words.Num(); ++Index)
    {
        if (!Words[Index].Text.Equals(ServerSwitch, ESearchCase::IgnoreCase)) continue;
        FRZ_ConsoleArgumentSpec Switch;
        Switch.Name = ServerSwitch;
        Switch.bSwitch = true;
        Switch.Options.Add(Forward);
        // Word 0 is the command, so word Index is argument Index - 1. In "Cmd A -server B" the
        // switch is word 2 and goes in at position 1, which moves the argument for B from position
        // 1 to 2, matching word 3. The clamp covers a switch typed beyond the last declared
        // argument, where the insert position would be out of range.
        Adjusted.Arguments.Insert(MoveTemp(Switch), FMath::Min(Index - 1, Adjusted.Arguments.Num()));
        return Adjusted;
    }
    // With no switch typed yet, it is offered among the first argument's values. An alias without
    // arguments has no option list to carry the offer.
    if (!Adjusted.Arguments.IsEmpty()) Adjusted.Arguments[0].Options.Add(Forward);
    return Adjusted;
}

// Text that is empty or contains a space, tab or quote is wrapped; other text, even with
// backslashes, is returned as it is. Backslashes are doubled before quotes are escaped, since the
// reverse order would double the backslashes just added for the quotes. For example, a "b" becomes
// "a \"b\"".
FString QuoteIfNeeded(const FString& Text)
{
    const bool bPlain = !Text.IsEmpty() && !Text.Contains(TEXT(" ")) && !Text.Contains(TEXT("\t")) && !Text.Contains(TEXT("\""));
    if (bPlain) return Text;
    return TEXT("\"") + Text.Replace(TEXT("\\"), TEXT("\\\\")).Replace(TEXT("\""), TEXT("\\\"")) + TEXT("\"");
}

// Stability matters: options whose labels are equal apart from case keep the order in which they
// were added.
void StableSortOptionsByLabel(TArray<FRZ_ConsoleOption>& Options)
{
    std::stable_sort(Options.GetData(), Options.GetData() + Options.Num(),
                     [](const FRZ_ConsoleOption& A, const FRZ_ConsoleOption& B) { return A.Label.Compare(B.Label, ESearchCase::IgnoreCase) < 0; });
}

// The first option with a given value wins, ignoring case. In RefreshValues declared options come
// before the default and the providers' offers, so a declared label and detail survive a
// provider's duplicate.
void RemoveDuplicateOptionValues(TArray<FRZ_ConsoleOption>& Options)
{
    TSet<FString> Seen;
    TArray<FRZ_ConsoleOption> Kept;
    for (FRZ_ConsoleOption& Option : Options)
    {
        const FString Key = Option.Value.ToLower();
        if (Seen.Contains(Key)) continue;
        Seen.Add(Key);
        Kept.Add(MoveTemp(Option));
    }
    Options = MoveTemp(Kept);
}
}

// Resets what is shown but leaves the catalogue, the value list and their keys alone, so Update
// can call this first and still reuse them.
void FRZ_ConsoleSuggestions::Clear()
{
    Rows.Reset();
    Selected.Reset();
    ++Revision;
    ActiveCommand.Reset();
    ActiveArgument.Reset();
    HelpCommand.Reset();
    HelpArguments.Reset();
    HelpDescription.Reset();
}

// Only marks the caches as stale. The old catalogue stays searchable until the next Update
// rebuilds it, and that rebuild raises CatalogueRevision, which also stops RefreshValues from
// keeping the old value list.
void FRZ_ConsoleSuggestions::Invalidate()
{
    bHasCatalogue = false;
    ValueRequestKey.Reset();
}

// The lookup ignores case and does not return shadowed entries, as they are not indexed. The
// pointer refers into Catalogue and must not be kept across a rebuild.
const FRZ_ConsoleCommandLookup* FRZ_ConsoleSuggestions::FindEntry(const FString& Name) const
{
    const int32* Position = CatalogueIndex.Find(Name.ToLower());
    return Position && Catalogue.IsValidIndex(*Position) ? &Catalogue[*Position] : nullptr;
}

// Player must not be null. Update checks this before calling.
void FRZ_ConsoleSuggestions::RebuildCatalogue(APlayerController* Player, UWorld* World)
{
    const APawn* Pawn = Player->GetPawn();
    const UClass* PawnClass = Pawn ? Pawn->GetClass() : nullptr;
    const UClass* CheatsClass = Player->CheatManager ? Player->CheatManager->GetClass() : nullptr;
    // The key uses the classes of controller, pawn and cheat manager, not the objects, so a
    // respawn into the same pawn class in the same world keeps the catalogue, while possessing a
    // different class rebuilds it.
    if (bHasCatalogue && KeyWorld.Get() == World && KeyController == Player->GetClass() && KeyPawn == PawnClass && KeyCheats == CheatsClass) return;
    RZConsole_BuildCatalogue(Player, Catalogue);
    bHasCatalogue = true;
    KeyWorld = World;
    KeyController = Player->GetClass();
    KeyPawn = PawnClass;
    KeyCheats = CheatsClass;
    CatalogueIndex.Reset();
    CommandOptions.Reset();
    // Values gathered under the old catalogue must not be reused: clearing the key forces a new
    // request, and the two revisions below invalidate the value list and the remembered match
    // positions.
    ValueRequestKey.Reset();
    ++CatalogueRevision;
    ++ListedRevision;
    for (int32 Position = 0; Position < Catalogue.Num(); ++Position)
    {
        const FRZ_ConsoleCommandLookup& Entry = Catalogue[Position];
        // A shadowed entry is still listed, with its status saying so, but its name must resolve
        // to the entry that shadows it.
        if (!Entry.bShadowed) CatalogueIndex.Add(Entry.DisplayName.ToLower(), Position);
        FRZ_ConsoleOption Option;
        Option.Value = Option.Label = Entry.DisplayName;
        Option.Detail = RZ_Console::FormatUsage(Entry);
        Option.Status = CommandStatus(Entry);
        Option.Origin = Entry.Origin;
        CommandOptions.Add(MoveTemp(Option));
    }
    // Sorting separates positions in CommandOptions from positions in Catalogue, so an option
    // leads back to its entry by name through FindEntry, not by index.
    RZ_Console::StableSortOptionsByLabel(CommandOptions);
}

// Recomputes everything shown for the line. Empty input or a null player leaves no rows and no
// selection.
void FRZ_ConsoleSuggestions::Update(APlayerController* Player, UWorld* World, const FString& Input, int32 Cursor, bool bHistoryRecalled)
{
    TRACE_CPUPROFILER_EVENT_SCOPE(RZConsole_UpdateSuggestions);
    Clear();
    // Until a word is found the range to replace is empty, so accepting a suggestion inserts at
    // the cursor.
    TokenStart = TokenEnd = Cursor;
    if (Input.IsEmpty() || !Player) return;
    RebuildCatalogue(Player, World);

    const TArray<FRZ_ConsoleToken> Words = RZ_Console::Tokenize(Input);
    // A cursor that touches no word counts as starting a new one after the last. For "Give " with
    // the cursor at 5 there is one word, so WordIndex is 1 and argument 0 is being completed.
    int32 WordIndex = Words.Num();
    for (int32 Index = 0; Index < Words.Num(); ++Index)
    {
        // Both ends are inclusive, so a cursor directly behind the last letter still edits that
        // word.
        if (Words[Index].Start <= Cursor && Cursor <= Words[Index].End)
        {
            WordIndex = Index;
            TokenStart = Words[Index].Start;
            TokenEnd = Words[Index].End;
            break;
        }
    }
    // Matching uses the text up to the cursor, while the replaced range covers the whole word. In
    // "Spawn Cube" with the cursor at 8, TypedText is "Cu" but TokenEnd is 10, so accepting
    // replaces all of "Cube". Quotes are dropped so that a half-typed quoted value can match an
    // unquoted option.
    TypedText = Input.Mid(TokenStart, FMath::Max(0, Cursor - TokenStart)).Replace(TEXT("\""), TEXT(""));

    const FRZ_ConsoleArgumentSpec* Argument = nullptr;
    bListingCommands = !(WordIndex >= 1 && !Words.IsEmpty());
    if (!bListingCommands)
    {
        ActiveCommand = Words[0].Text;
        // The entry as the typed words see it (an ability-system alias shifts after "-server").
        const FRZ_ConsoleCommandLookup* Found = FindEntry(Words[0].Text);
        // The adjusted copy lives in a member because Argument points into it and is still used by
        // Rank after this block ends.
        if (Found) ActiveLookup = RZ_Console::AdjustLookupForSwitch(*Found, Words);
        const FRZ_ConsoleCommandLookup* Entry = Found ? &ActiveLookup : nullptr;
        const int32 ArgIndex = WordIndex - 1;
        if (Entry && Entry->Arguments.IsValidIndex(ArgIndex)) Argument = &Entry->Arguments[ArgIndex];
        if (Entry)
        {
            HelpCommand = Entry->DisplayName;
            HelpArguments = RZ_Console::FormatUsage(*Entry);
            HelpDescription = Entry->HelpText;
            if (Argument) ActiveArgument = Argument->Name;
        }
        else
        {
            // An unknown command has no argument names, so the word's position stands in for one.
            ActiveArgument = FString::FromInt(WordIndex);
        }
        // The providers' answer is kept for the line before the word (and the word itself for a
        // provider that filters by it) until its refresh time runs out.
        const URZ_ConsoleArgumentBuilder* Builder = Argument ? Argument->Builder.Get() : nullptr;
        const URZ_ConsoleValueProvider* ValueSource = Builder ? FindProvider(Builder->ValueProvider.Get()) : nullptr;
        const URZ_ConsoleValueProvider* ExampleSource = Builder ? FindProvider(Builder->ExampleProvider.Get()) : nullptr;
        const bool bFilter = (ValueSource && ValueSource->bFilterByInput) || (ExampleSource && ExampleSource->bFilterByInput);
        const FRZ_ConsoleValueContext Context = Entry ? RZ_Console::BuildValueContext(Player, *Entry, Words, ArgIndex) : FRZ_ConsoleValueContext();
        // With "Give Sw" typed, the key is "Give |local", which stays the same as more letters
        // follow, so the values are reused. If a provider filters by input the key is "Give
        // Sw|local" and a further letter asks again.
        const FString Key = Input.Left(TokenStart) + (bFilter ? TypedText : FString()) + (Context.bRemoteValues ? TEXT("|remote") : TEXT("|local"));
        // The value provider's refresh time decides; the example provider's counts when there is
        // no value provider.
        const URZ_ConsoleValueProvider* TimedSource = ValueSource ? ValueSource : ExampleSource;
        // A negative interval means the answer never expires by age. With an interval of 2, an
        // answer 1.5 seconds old is kept and one 2.5 seconds old is requested again.
        const double Interval = TimedSource && TimedSource->RefreshSeconds.IsSet() ? TimedSource->RefreshSeconds.GetValue() : -1.0;
        const double Now = FPlatformTime::Seconds();
        const bool bFresh = Interval < 0.0 || (ValueRequestTime.IsSet() && Now - ValueRequestTime.GetValue() <= Interval);
        APlayerController* ValuePlayer = Entry ? Context.Player.Get() : Player;
        const APawn* ValuePawn = ValuePlayer ? ValuePlayer->GetPawn() : nullptr;
        // Unlike the catalogue key, this compares the actual player and pawn objects, because the
        // query is made for a particular player. A respawn therefore asks again even when the
        // class is unchanged.
        const bool bReuse = ValueRequestKey.IsSet() && ValueRequestKey->Equals(Key, ESearchCase::IgnoreCase) && ValueRequestPlayer.Get() == ValuePlayer &&
                            ValueRequestPawn.Get() == ValuePawn && bFresh;
        if (!bReuse)
        {
            ValueRequestKey = Key;
            ValueRequestPlayer = ValuePlayer;
            ValueRequestPawn = ValuePawn;
            ValueRequestTime = Now;
            FRZ_ConsoleValueContext Query = Context;
            if (!Entry) Query.Player = Player;
            Query.Input = TypedText;
            RefreshValues(Query, Entry, Argument);
        }
    }

    TypedValueOption = FRZ_ConsoleOption();
    const bool bTypedRow = Argument && Argument->bNumeric && TokenStart < TokenEnd;
    if (bTypedRow)
    {
        TypedValueOption.Value = TypedValueOption.Label = Input.Mid(TokenStart, TokenEnd - TokenStart);
        TypedValueOption.Detail = TEXT("Keep typed value");
        // The false flag marks a row that stands for TypedValueOption, so its index 0 is not a
        // list position. It has to be added before Rank, which looks at the first row to leave out
        // a duplicate of the typed number.
        Rows.Add({0, false});
    }
    Rank(Argument);
    // A recalled line keeps its help text and refreshed caches but shows no rows. Selected stays
    // unset, so ApplySelected returns false.
    if (bHistoryRecalled)
    {
        Rows.Reset();
        return;
    }
    if (!Rows.IsEmpty()) Selected = 0;
}

// Asks the providers, then rebuilds ValueOptions only if something it was made from has changed.
// Returning early leaves ListedRevision as it was, which lets Rank go on narrowing its previous
// matches even after a timed refresh.
void FRZ_ConsoleSuggestions::RefreshValues(const FRZ_ConsoleValueContext& Query, const FRZ_ConsoleCommandLookup* Entry, const FRZ_ConsoleArgumentSpec* Argument)
{
    bProviderPending = false;
    bValueListRebuilt = false;
    // The providers' answers first: when they and the argument are what the list was made from, the
    // list stands as it is.
    TArray<TPair<const URZ_ConsoleValueProvider*, TSharedRef<const TArray<FRZ_ConsoleOption>>>> Answers;
    bool bAnyPending = false;
    const URZ_ConsoleArgumentBuilder* Builder = Argument ? Argument->Builder.Get() : nullptr;
    if (Entry && Builder)
    {
        // The value provider comes before the example provider, and this order carries through to
        // the comparison and to the finished list.
        for (const URZ_ConsoleValueProvider* Provider : {FindProvider(Builder->ValueProvider.Get()), FindProvider(Builder->ExampleProvider.Get())})
        {
            if (!Provider) continue;
            const bool bPending = Provider->IsPending(Query);
            bProviderPending |= bPending;
            bAnyPending |= bPending;
            Answers.Emplace(Provider, Provider->CompleteShared(Query));
        }
    }
    FValueSource Source;
    Source.Catalogue = CatalogueRevision;
    if (Argument)
    {
        Source.bArgument = true;
        Source.bNumeric = Argument->bNumeric;
        // The declared options are copied because ActiveLookup, where Argument points, is
        // overwritten by later updates.
        Source.Declared = Argument->Options;
        Source.Default = Argument->DefaultValue;
    }
    for (const auto& Answer : Answers) Source.Providers.Add(Answer.Key);
    // A pending provider's list may still grow in place: it is never held, so the next update
    // builds the list again.
    if (!bAnyPending)
    {
        // While a provider is pending, Answers stays empty, so the next comparison sees 0 held
        // answers against at least 1 offered and rebuilds.
        for (const auto& Answer : Answers) Source.Answers.Add(Answer.Value.ToSharedPtr());
    }
    // The counts are compared here so that the index loops below cannot run past the held arrays.
    if (bIncremental && ValuesMadeFrom && !bAnyPending && ValuesMadeFrom->Catalogue == Source.Catalogue && ValuesMadeFrom->bArgument == Source.bArgument &&
        ValuesMadeFrom->bNumeric == Source.bNumeric && ValuesMadeFrom->Default == Source.Default && ValuesMadeFrom->Providers == Source.Providers &&
        ValuesMadeFrom->Declared.Num() == Source.Declared.Num() && ValuesMadeFrom->Answers.Num() == Answers.Num())
    {
        bool bSame = true;
        for (int32 Index = 0; bSame && Index < Source.Declared.Num(); ++Index) bSame = SameSuggestionOption(ValuesMadeFrom->Declared[Index], Source.Declared[Index]);
        for (int32 Index = 0; bSame && Index < Answers.Num(); ++Index) bSame = SameSuggestionAnswer(ValuesMadeFrom->Answers[Index], Answers[Index].Value);
        if (bSame) return;
    }

    bValueListRebuilt = true;
    // Positions remembered by Rank refer to the old list, and the new revision makes it walk the
    // whole list again.
    ++ListedRevision;
    ValuesMadeFrom = MoveTemp(Source);
    ValueOptions.Reset();
    if (!Argument) return;
    ValueOptions = Argument->Options;
    if (Argument->DefaultValue.IsSet())
    {
        const FString& Default = Argument->DefaultValue.GetValue();
        // A default that is already declared is not added twice. An empty default gets a readable
        // label while its value stays empty, so accepting it inserts a pair of quotes.
        if (!ValueOptions.ContainsByPredicate([&](const FRZ_ConsoleOption& Option) { return Option.Value.Equals(Default, ESearchCase::IgnoreCase); }))
        {
            ValueOptions.Add({Default, Default.IsEmpty() ? FString(TEXT("Default (empty)")) : Default, TEXT("Default")});
        }
    }
    for (const auto& [Provider, Offered] : Answers)
    {
        ValueOptions.Reserve(ValueOptions.Num() + Offered->Num());
        for (const FRZ_ConsoleOption& Offer : *Offered)
        {
            // The provider's list is shared and const, so missing fields are filled in on the
            // copy.
            FRZ_ConsoleOption& Option = ValueOptions.Add_GetRef(Offer);
            if (!Option.Provider) Option.Provider = Provider->GetClass();
            if (Option.Label.IsEmpty()) Option.Label = Option.Value;
        }
    }
    // Numeric values keep their gathered order and lose duplicates; other values are sorted by
    // label and may repeat.
    if (Argument->bNumeric) RZ_Console::RemoveDuplicateOptionValues(ValueOptions);
    else RZ_Console::StableSortOptionsByLabel(ValueOptions);
}

// Appends matches to Rows, which may hold the typed-value row and nothing else at this point.
void FRZ_ConsoleSuggestions::Rank(const FRZ_ConsoleArgumentSpec* Argument)
{
    // By destination status, then resolution status (Resolved, Unknown, Missing), then exact, prefix
    // and substring matches.
    constexpr int32 NumBuckets = 27;
    TArray<int32> Buckets[NumBuckets];
    const TArray<FRZ_ConsoleOption>& Options = Listed();
    const bool bTypedRow = !Rows.IsEmpty() && !Rows[0].bIsOption;
    LastRankVisits = 0;
    if (Argument && Argument->bNumeric)
    {
        // Numeric options are not filtered by the typed text: all are shown, default first, apart
        // from one equal to the typed row. Resetting Ranked stops a later text ranking from
        // narrowing a match set that was not updated here.
        Ranked.Reset();
        for (int32 Index = 0; Index < Options.Num(); ++Index)
        {
            ++LastRankVisits;
            const FRZ_ConsoleOption& Option = Options[Index];
            if (bTypedRow && Option.Value.Equals(TypedValueOption.Value, ESearchCase::IgnoreCase)) continue;
            const bool bDefault = Argument->DefaultValue.IsSet() && Option.Value.Equals(Argument->DefaultValue.GetValue(), ESearchCase::IgnoreCase);
            Buckets[bDefault ? 0 : 1].Add(Index);
        }
    }
    else
    {
        // A word that extends the last one matches only options that matched it (each match of the
        // longer word contains the shorter); anything else walks the whole list.
        const bool bNarrowing = bIncremental && Ranked && Ranked->Revision == ListedRevision && Ranked->bCommands == bListingCommands &&
                                TypedText.StartsWith(Ranked->Typed, ESearchCase::IgnoreCase);
        TArray<int32> Matched;
        const auto Visit = [&](int32 Index) {
            ++LastRankVisits;
            const FRZ_ConsoleOption& Option = Options[Index];
            if (!TypedText.IsEmpty() && !Option.Label.Contains(TypedText, ESearchCase::IgnoreCase) && !Option.Value.Contains(TypedText, ESearchCase::IgnoreCase)) return;
            // Matched keeps list order rather than bucket order, so a narrowed pass fills the
            // buckets in the same order as a full walk.
            Matched.Add(Index);
            const bool bExact = Option.Value.Equals(TypedText, ESearchCase::IgnoreCase) || Option.Label.Equals(TypedText, ESearchCase::IgnoreCase);
            const bool bPrefix = Option.Value.StartsWith(TypedText, ESearchCase::IgnoreCase) || Option.Label.StartsWith(TypedText, ESearchCase::IgnoreCase);
            const int32 Tier = bExact ? 0 : bPrefix ? 1 : 2;
            // Destination weighs most, then resolution, then match tier. Destination 1, resolution
            // 2 and a prefix match give 9 + 6 + 1 = 16. Both enums must stay within 0 to 2; a
            // further value would need new weights and more buckets.
            Buckets[9 * static_cast<int32>(Option.Destination) + 3 * static_cast<int32>(Option.Resolution) + Tier].Add(Index);
        };
        if (bNarrowing)
        {
            for (const int32 Index : Ranked->Matched) Visit(Index);
        }
        else
        {
            for (int32 Index = 0; Index < Options.Num(); ++Index) Visit(Index);
        }
        Ranked = FRanked{ListedRevision, bListingCommands, TypedText, MoveTemp(Matched)};
    }
    for (const TArray<int32>& Bucket : Buckets)
    {
        for (const int32 Index : Bucket) Rows.Add({Index, true});
    }
}

// Returns a copy, and a default-constructed option when the row or the position it holds is out of
// range.
FRZ_ConsoleOption FRZ_ConsoleSuggestions::GetSuggestion(int32 Index) const
{
    if (!Rows.IsValidIndex(Index)) return FRZ_ConsoleOption();
    const FRZ_ConsoleSuggestionRow& Row = Rows[Index];
    if (!Row.bIsOption) return TypedValueOption;
    return Listed().IsValidIndex(Row.Index) ? Listed()[Row.Index] : FRZ_ConsoleOption();
}

// Derives the context afresh from Input, using the command and argument name recorded by the last
// Update. The argument is found by name in the adjusted entry; if none matches, Position is
// INDEX_NONE.
FRZ_ConsoleValueContext FRZ_ConsoleSuggestions::GetValueContext(APlayerController* Player, const FString& Input) const
{
    const FRZ_ConsoleCommandLookup* Found = ActiveCommand.IsEmpty() ? nullptr : FindEntry(ActiveCommand);
    if (!Found) return FRZ_ConsoleValueContext();
    const TArray<FRZ_ConsoleToken> Words = RZ_Console::Tokenize(Input);
    const FRZ_ConsoleCommandLookup Entry = RZ_Console::AdjustLookupForSwitch(*Found, Words);
    const int32 Position = Entry.Arguments.IndexOfByPredicate([&](const FRZ_ConsoleArgumentSpec& Spec) { return Spec.Name == ActiveArgument; });
    return RZ_Console::BuildValueContext(Player, Entry, Words, Position);
}

// ActiveCommand is empty while command names are being listed, and those are inserted unquoted.
// Argument values are quoted so that one with spaces remains a single word.
FString FRZ_ConsoleSuggestions::GetSuggestionInsertText(int32 Index) const
{
    const FString Value = GetSuggestion(Index).Value;
    return ActiveCommand.IsEmpty() ? Value : RZ_Console::QuoteIfNeeded(Value);
}

// The first call saves the line and applies the current selection, even with bCycle set. Later
// calls with bCycle advance and wrap: with 3 rows, position 2 moves to 0.
bool FRZ_ConsoleSuggestions::ApplySelected(bool bCycle, FString& InOutInput, int32& OutCursor)
{
    if (!Selected.IsSet() || !Rows.IsValidIndex(Selected.GetValue())) return false;
    if (!bSuggestionApplied) SuggestionBaseInput = InOutInput;
    else if (bCycle) Selected = (Selected.GetValue() + 1) % Rows.Num();
    const FString Insert = GetSuggestionInsertText(Selected.GetValue());
    // Building from the saved line makes a cycled suggestion replace the previous one instead of
    // piling up, and keeps TokenStart and TokenEnd valid, as they were measured on that line. With
    // "God Sp", range 4 to 6 and "Spawn", the result is "God Spawn" with the cursor at 9.
    InOutInput = SuggestionBaseInput.Left(TokenStart) + Insert + SuggestionBaseInput.Mid(TokenEnd);
    bSuggestionApplied = true;
    OutCursor = TokenStart + Insert.Len();
    return true;
}
