/*
 * Defines the developer console's keyboard commands and answers questions about their labels and
 * current shortcuts. Registration builds the commands from two tables plus numbered favourite
 * slots, and records for each command an active chord that starts equal to its default. Lookups
 * read the active chord, not the default, so a changed console shortcut shows up at once. Only the
 * console toggle can be rebound here, through ApplyConsoleShortcut, which checks the chord,
 * updates the active one and stores it in the settings. The static getters return empty values
 * while the command set is not registered.
 */
#include "RZ_ConsoleCommands.h"

#include "Misc/ConfigCacheIni.h"
#include "RZDeveloperConsoleLog.h"

IMPLEMENT_STRUCT(FRZ_ConsoleCommonCommand)
    .Property("Id", &ThisStruct::Id, CPF_BlueprintVisible)
    .Property("Label", &ThisStruct::Label, CPF_BlueprintVisible)
    .Property("Command", &ThisStruct::Command, CPF_BlueprintVisible);

namespace
{
// Counts how often DisplayText had to rebuild a text, so cache hits can be told from misses.
int32 GDisplayTextBuilds = 0;

// The two flags are Shift and Ctrl, in that order.
FInputChord Ctrl(const TCHAR* Key)
{
    return FInputChord(FKey(Key), false, true);
}

// A modifier on its own is not a complete shortcut, so DisplayText shows nothing for it.
bool IsUsableKey(const FKey& Key)
{
    return Key.IsValid() && !IsModifierKey(Key);
}

// Rows hold plain pointers, so no key or text object is built when the module's static data is
// initialised. Name is used both as the command name and as the localisation key, with "_ToolTip"
// added for the tooltip, so changing it changes all of these.
struct FToggleRow
{
    ERZ_ConsoleUIToggle Toggle;
    const char* Name;
    const char* Label;
    const char* ToolTip;
    const TCHAR* Key;
};
// In registration order; a null key: no default chord.
const FToggleRow ToggleRows[] = {
    {ERZ_ConsoleUIToggle::History, "History", "History", "Show or hide command history.", TEXT("H")},
    {ERZ_ConsoleUIToggle::Log, "Log", "Log", "Show or hide command output.", TEXT("L")},
    {ERZ_ConsoleUIToggle::Common, "Common", "Common", "Show or hide common commands.", TEXT("O")},
    {ERZ_ConsoleUIToggle::Favourites, "Favourites", "Favourites", "Show or hide favourite commands.", TEXT("F")},
    {ERZ_ConsoleUIToggle::Groups, "Groups", "Groups", "Show or hide command groups.", nullptr},
    {ERZ_ConsoleUIToggle::Maximize, "Maximize", "Maximize", "Use the full available console height.", TEXT("M")},
    {ERZ_ConsoleUIToggle::AutoClose, "AutoClose", "Auto-Close on Execute", "Close after executing a command.", TEXT("E")},
    {ERZ_ConsoleUIToggle::AutoScroll, "AutoScroll", "Auto-scroll to latest", "Follow the latest command output.", TEXT("S")},
    {ERZ_ConsoleUIToggle::StateSummary, "StateSummary", "State summary", "Show non-default cheat and CVar state. Off stops sampling.", TEXT("D")},
    {ERZ_ConsoleUIToggle::OverrideDefaultConsole, "OverrideDefaultConsole", "Override Default Console",
     "Open the developer console with the unmodified console key in game sessions.", nullptr},
};

FText Localized(const TCHAR* Key, const TCHAR* Text)
{
    return FText::AsLocalizable_Advanced(TEXT("RZDeveloperConsoleCommands"), Key, Text);
}
} // namespace

namespace RZ_Console
{
// The table is built on the first call and shared afterwards, so the returned reference stays
// valid. These keys are combined with Ctrl in the same context as the toggle rows and favourite
// digits. A new entry therefore needs a key that neither of those uses: H, for example, would
// collide with History. Id must be unique, since it is the key of the Common map.
const TArray<FRZ_ConsoleCommonEntry>& GetCommonCommandTable()
{
    static const TArray<FRZ_ConsoleCommonEntry> Table = {
        {{TEXT("Tools"), TEXT("Get and equip tools"), TEXT("equiploot dev")}, FKey(TEXT("T"))},
        {{TEXT("Stamina"), TEXT("Infinite stamina for all players"), TEXT("EnableInfiniteStaminaForAllPlayers")}, FKey(TEXT("I"))},
        {{TEXT("Unstuck"), TEXT("Help, I'm stuck"), TEXT("ConsoleMenuUnstuck")}, FKey(TEXT("U"))},
        {{TEXT("FreeBuilding"), TEXT("Free building and crafting"), TEXT("tw.Construction.Free true")}, FKey(TEXT("B"))},
        {{TEXT("God"), TEXT("Toggle God mode"), TEXT("god")}, FKey(TEXT("G"))},
        {{TEXT("Revive"), TEXT("Restore life / revive"), TEXT("revive")}, FKey(TEXT("R"))},
        {{TEXT("Respawn"), TEXT("Respawn at base"), TEXT("respawntobase")}, FKey(TEXT("P"))},
        {{TEXT("Teleport"), TEXT("Teleport to where I'm looking"), TEXT("teleport")}, FKey(TEXT("J"))},
        {{TEXT("FastTime"), TEXT("Time: 10x"), TEXT("ConsoleMenuTimeScale 10")}, FKey(TEXT("K"))},
        {{TEXT("NormalTime"), TEXT("Time: normal"), TEXT("ConsoleMenuTimeScale 1")}, FKey(TEXT("N"))},
        {{TEXT("HUD"), TEXT("HUD visibility overlay"), TEXT("ConsoleMenuHUD")}, FKey(TEXT("W"))},
    };
    return Table;
}

TArray<FRZ_ConsoleCommonCommand> GetCommonCommands()
{
    TArray<FRZ_ConsoleCommonCommand> Commands;
    for (const FRZ_ConsoleCommonEntry& Entry : GetCommonCommandTable()) Commands.Add(Entry.Command);
    return Commands;
}

// The test works on key names: "LeftMouseButton" matches by containing "Mouse", and
// "Gamepad_FaceButton_Bottom" by its prefix.
bool IsMouseOrGamepadKey(const FKey& Key)
{
    const FString Name = Key.ToString();
    return Name.Contains(TEXT("Mouse")) || Name.StartsWith(TEXT("Gamepad")) || Name.StartsWith(TEXT("MotionController"));
}

// Reads the engine's input settings on every call. Order and duplicates are kept, and blank
// entries are dropped.
TArray<FKey> GetConsoleKeys()
{
    TArray<FString> Values;
    GConfig->GetArray(TEXT("/Script/Engine.InputSettings"), TEXT("ConsoleKeys"), Values, GInputIni);
    TArray<FKey> Keys;
    for (FString Value : Values)
    {
        // Either a key name or "(Key=Name)".
        Value.TrimStartAndEndInline();
        // "(Key=" has 5 characters and the closing bracket 1, hence the 6. "(Key=Tilde)" is 11
        // long, so Mid(5, 5) gives "Tilde".
        if (Value.StartsWith(TEXT("(Key=")) && Value.EndsWith(TEXT(")"))) Value = Value.Mid(5, Value.Len() - 6);
        if (!Value.IsEmpty()) Keys.Add(FKey(*Value));
    }
    return Keys;
}

FKey GetFirstConsoleKey()
{
    const TArray<FKey> Keys = GetConsoleKeys();
    return Keys.IsEmpty() ? FKey() : Keys[0];
}
} // namespace RZ_Console

FRZ_ConsoleCommands::FRZ_ConsoleCommands()
    : TCommands(TEXT("RZDeveloperConsole"), Localized(TEXT("Context"), TEXT("Developer Console")), NAME_None, TEXT("CoreStyle"))
{
}

void FRZ_ConsoleCommands::RegisterCommands()
{
    // The context is looked up by name because MakeCommandInfo needs a shared pointer to it.
    const std::shared_ptr<FBindingContext> Self = FInputBindingManager::Get().GetContextByName(GetContextName());
    auto Make = [&](std::shared_ptr<FUICommandInfo>& Out, const FString& Name, const FText& Label, const FText& ToolTip, EUserInterfaceActionType Type,
                    const FInputChord& Chord) {
        FUICommandInfo::MakeCommandInfo(Self, Out, FName(*Name), Label, ToolTip, Type, Chord);
        // ActiveChords must hold each command from the start, since lookups and conflict checks
        // read it instead of the default chord.
        ActiveChords.Add(FName(*Name), Chord);
    };

    // The default is Alt plus the first configured console key. If none is configured, or the key
    // is not valid, the command is still registered but has no chord.
    const FKey ConsoleKey = RZ_Console::GetFirstConsoleKey();
    Make(ToggleConsole, TEXT("ToggleConsole"), Localized(TEXT("ToggleConsole"), TEXT("Toggle Enhanced Console")),
         Localized(TEXT("ToggleConsole_ToolTip"), TEXT("Open or close the enhanced developer console in the focused play viewport.")),
         EUserInterfaceActionType::Button, ConsoleKey.IsValid() ? FInputChord(ConsoleKey, false, false, true) : FInputChord());
    for (const FToggleRow& Row : ToggleRows)
    {
        const FString Name = UTF8_TO_TCHAR(Row.Name);
        // The enum value is the index into Toggles, so the row order does not affect lookup, but
        // each enum value must fit the array.
        Make(Toggles[static_cast<int32>(Row.Toggle)], Name, Localized(*Name, UTF8_TO_TCHAR(Row.Label)),
             Localized(*(Name + TEXT("_ToolTip")), UTF8_TO_TCHAR(Row.ToolTip)), EUserInterfaceActionType::ToggleButton,
             Row.Key ? Ctrl(Row.Key) : FInputChord());
    }
    FavouriteSlots.SetNum(NumFavouriteSlots);
    for (int32 Slot = 1; Slot <= NumFavouriteSlots; ++Slot)
    {
        const FText Label = FText::Format(Localized(TEXT("FavouriteSlot"), TEXT("Favourite {0}")), FText::AsNumber(Slot));
        // Slot 1 maps to Ctrl+One and slot 10 to Ctrl+Zero. The array has ten entries, so
        // NumFavouriteSlots must not exceed 10.
        static const TCHAR* const Digits[] = {TEXT("One"), TEXT("Two"), TEXT("Three"), TEXT("Four"), TEXT("Five"),
                                               TEXT("Six"), TEXT("Seven"), TEXT("Eight"), TEXT("Nine"), TEXT("Zero")};
        const TCHAR* Digit = Digits[Slot - 1];
        Make(FavouriteSlots[Slot - 1], FString::Printf(TEXT("FavouriteSlot%d"), Slot), Label,
             Localized(TEXT("FavouriteHelp"), TEXT("Run the command in this position, only while Favourites is open.")), EUserInterfaceActionType::Button,
             Ctrl(Digit));
    }
    for (const FRZ_ConsoleCommonEntry& Entry : RZ_Console::GetCommonCommandTable())
    {
        // Make fills the map entry through this reference, so nothing may be added to Common
        // between the two statements.
        std::shared_ptr<FUICommandInfo>& Command = Common.Add(Entry.Command.Id);
        Make(Command, TEXT("Common.") + Entry.Command.Id, FText::FromString(Entry.Command.Label),
             FText::FromString(Entry.Command.Command + TEXT(" - only while Common is open.")), EUserInterfaceActionType::Button,
             FInputChord(Entry.Key, false, true));
    }
}

const FRZ_ConsoleCommands* FRZ_ConsoleCommands::Find()
{
    return IsRegistered() ? &Get() : nullptr;
}

// Safe to call repeatedly: later calls return the existing set without loading the shortcut again.
// Register must come before the stored shortcut is applied, because ApplyConsoleShortcut works
// only on a registered set. If the stored chord is refused, a warning is logged and the default
// stays active.
const FRZ_ConsoleCommands* FRZ_ConsoleCommands::RegisterConsoleCommands()
{
    if (IsRegistered()) return &Get();
    Register();
    URZ_ConsoleEditorSettings::LoadConsoleShortcut();
    const TOptional<FInputChord>& Stored = URZ_ConsoleEditorSettings::Get()->ConsoleShortcut;
    if (Stored)
    {
        const FText Failure = ApplyConsoleShortcut(*Stored);
        if (!Failure.IsEmpty()) UE_LOG(LogRZDeveloperConsole, Warning, TEXT("Developer console shortcut was not restored: %s"), *Failure.ToString());
    }
    return &Get();
}

void FRZ_ConsoleCommands::UnregisterConsoleCommands()
{
    if (!IsRegistered()) return;
    // The context has to be fetched while the set still exists, because Get is needed for its
    // name. The broadcast follows Unregister, so listeners already find the set gone.
    const std::shared_ptr<FBindingContext> Context = FInputBindingManager::Get().GetContextByName(Get().GetContextName());
    Unregister();
    if (Context) FBindingContext::CommandsChanged().Broadcast(*Context);
}

const FInputChord& FRZ_ConsoleCommands::ActiveChord(const FUICommandInfo& Command) const
{
    return ActiveChords.FindOrAdd(Command.GetCommandName());
}

const FUICommandInfo* FRZ_ConsoleCommands::FindToggle(ERZ_ConsoleUIToggle Toggle) const
{
    const int32 Index = static_cast<int32>(Toggle);
    return Index >= 0 && Index < static_cast<int32>(Toggles.size()) ? Toggles[Index].get() : nullptr;
}

// The cache entry is reused while its chord equals the active one, so a rebind needs no explicit
// invalidation. A new entry starts with an empty chord and empty text, so an unbound command
// returns an empty string without counting as a build.
FString FRZ_ConsoleCommands::DisplayText(const FUICommandInfo* Command) const
{
    if (!Command) return FString();
    const FInputChord& Chord = ActiveChord(*Command);
    FCachedText& Cached = TextCache.FindOrAdd(Command->GetCommandName());
    if (Cached.Chord == Chord) return Cached.Text;
    Cached.Chord = Chord;
    Cached.Text = IsUsableKey(Chord.Key) ? Chord.GetInputText().ToString() : FString();
    ++GDisplayTextBuilds;
    return Cached.Text;
}

int32 FRZ_ConsoleCommands::GetDisplayTextBuilds()
{
    return GDisplayTextBuilds;
}

FString FRZ_ConsoleCommands::GetToggleLabel(ERZ_ConsoleUIToggle Toggle)
{
    const FRZ_ConsoleCommands* Set = Find();
    const FUICommandInfo* Command = Set ? Set->FindToggle(Toggle) : nullptr;
    return Command ? Command->GetLabel().ToString() : FString();
}

FString FRZ_ConsoleCommands::GetToggleShortcut(ERZ_ConsoleUIToggle Toggle)
{
    const FRZ_ConsoleCommands* Set = Find();
    // FindToggle may return null for an index outside the array; DisplayText turns that into an
    // empty string.
    return Set ? Set->DisplayText(Set->FindToggle(Toggle)) : FString();
}

FString FRZ_ConsoleCommands::GetCommonShortcut(const FString& Id)
{
    const FRZ_ConsoleCommands* Set = Find();
    const std::shared_ptr<FUICommandInfo>* Command = Set ? Set->Common.Find(Id) : nullptr;
    return Command ? Set->DisplayText(Command->get()) : FString();
}

// SlotIndex is zero-based, while the command names and labels count from one: index 0 is
// "Favourite 1".
FString FRZ_ConsoleCommands::GetFavouriteShortcut(int32 SlotIndex)
{
    const FRZ_ConsoleCommands* Set = Find();
    return Set && Set->FavouriteSlots.IsValidIndex(SlotIndex) ? Set->DisplayText(Set->FavouriteSlots[SlotIndex].get()) : FString();
}

FInputChord FRZ_ConsoleCommands::GetToggleChord(ERZ_ConsoleUIToggle Toggle)
{
    const FRZ_ConsoleCommands* Set = Find();
    const FUICommandInfo* Command = Set ? Set->FindToggle(Toggle) : nullptr;
    return Command ? Set->ActiveChord(*Command) : FInputChord();
}

FInputChord FRZ_ConsoleCommands::GetCommonChord(const FString& Id)
{
    const FRZ_ConsoleCommands* Set = Find();
    const std::shared_ptr<FUICommandInfo>* Command = Set ? Set->Common.Find(Id) : nullptr;
    return Command ? Set->ActiveChord(**Command) : FInputChord();
}

FInputChord FRZ_ConsoleCommands::GetFavouriteChord(int32 SlotIndex)
{
    const FRZ_ConsoleCommands* Set = Find();
    return Set && Set->FavouriteSlots.IsValidIndex(SlotIndex) ? Set->ActiveChord(*Set->FavouriteSlots[SlotIndex]) : FInputChord();
}

FInputChord FRZ_ConsoleCommands::GetConsoleShortcut()
{
    const FRZ_ConsoleCommands* Set = Find();
    return Set ? Set->ActiveChord(*Set->ToggleConsole) : FInputChord();
}

FInputChord FRZ_ConsoleCommands::GetDefaultConsoleShortcut()
{
    const FRZ_ConsoleCommands* Set = Find();
    return Set ? Set->ToggleConsole->GetDefaultChord() : FInputChord();
}

// Compares active chords within this context only. Callers should not pass an empty chord:
// commands without a default, such as Groups, would match it.
const FUICommandInfo* FRZ_ConsoleCommands::FindChordOwner(const FInputChord& Chord, const FUICommandInfo& Except) const
{
    TArray<std::shared_ptr<FUICommandInfo>> Commands;
    FInputBindingManager::Get().GetCommandInfosFromContext(GetContextName(), Commands);
    for (const std::shared_ptr<FUICommandInfo>& Command : Commands)
    {
        if (Command.get() != &Except && ActiveChord(*Command) == Chord) return Command.get();
    }
    return nullptr;
}

// Empty text means success, including the case where nothing changed; otherwise the text is the
// message for the user. An invalid key clears the shortcut. Ctrl+H, for example, is refused with a
// message naming History while that command holds it. A refusal leaves both the active chord and
// the stored setting alone.
FText FRZ_ConsoleCommands::ApplyConsoleShortcut(const FInputChord& Chord)
{
    const FRZ_ConsoleCommands* Set = Find();
    if (!Set) return FText::AsLocalizable_Advanced(TEXT("RZConsoleEditorSettings"), TEXT("Unavailable"), TEXT("Console shortcuts are not available in this session."));
    const FUICommandInfo& Toggle = *Set->ToggleConsole;
    // This reference points into the map, so the assignments below change the chord that all
    // lookups see.
    FInputChord& Active = Set->ActiveChords.FindOrAdd(Toggle.GetCommandName());
    if (Chord == Active) return FText::GetEmpty();
    if (Chord.Key.IsValid() && (RZ_Console::IsMouseOrGamepadKey(Chord.Key) || IsModifierKey(Chord.Key)))
    {
        return Localized(TEXT("KeyboardOnly"), TEXT("Choose a keyboard key, optionally with Ctrl, Alt or Shift."));
    }
    // Clearing skips the conflict search, since several commands may be unbound at the same time.
    if (!Chord.Key.IsValid())
    {
        Active = FInputChord();
    }
    else if (const FUICommandInfo* Owner = Set->FindChordOwner(Chord, Toggle))
    {
        return FText::Format(Localized(TEXT("Conflict"), TEXT("This shortcut is already assigned to {0}. Choose another shortcut.")), Owner->GetLabel());
    }
    else
    {
        Active = Chord;
    }
    // The changed chord is what the settings keep.
    URZ_ConsoleEditorSettings::StoreConsoleShortcut(Active);
    return FText::GetEmpty();
}
