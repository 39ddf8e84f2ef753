/*
 * Turns console names into command records and builds the full catalogue of names a player can
 * use. A record starts from an exec function, a console object or a bare name; the registry's
 * declaration is then laid over it, and native defaults and alias options come after that.
 * LookupCommand resolves one name. RZConsole_BuildCatalogue collects receiver functions first,
 * then console objects, auto-complete lines and declared names, and each stage depends on what the
 * earlier ones listed. Entries are tracked by index, because the catalogue array grows throughout
 * the build.
 */
#include "RZ_ConsoleCatalogue.h"

#include "Camera/PlayerCameraManager.h"
#include "Dom/JsonObject.h"
#include "Engine/Console.h"
#include "Engine/DebugCameraController.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/CheatManager.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/HUD.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_ConsoleCVarInventory.h"
#include "RZ_ConsoleResolution.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleStateSampler.h"
#include "ShowFlags.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"

namespace
{
bool IsLive(const UObject* Object)
{
    return Object && IsValid(Object);
}

ERZ_ConsoleOrigin OriginOf(const UClass* Class)
{
    return RZ_Console::IsProjectClass(Class) ? ERZ_ConsoleOrigin::Project : ERZ_ConsoleOrigin::Unreal;
}

// Either flag marks the function as one for the server. Null gives false, which lets
// ApplyDeclaration pass functions it may not have found.
bool IsServerFunction(const UFunction* Function)
{
    return Function && Function->HasAnyFunctionFlags(FUNC_NetServer | FUNC_BlueprintAuthorityOnly);
}

// The function of that name marked exec on the object's class or a super class.
UFunction* FindExec(const UObject* Object, const FString& Name)
{
    // FName comparison ignores case, so the typed casing does not matter. A function found without
    // the exec flag counts as not found.
    UFunction* Function = Object ? Object->GetClass()->FindFunctionByName(FName(*Name)) : nullptr;
    return Function && Function->HasAnyFunctionFlags(FUNC_Exec) ? Function : nullptr;
}

// The alias options of the typed name: a route fixes where it runs, a fixed boolean takes the
// arguments away.
void ApplyAliasOptions(FRZ_ConsoleCommandLookup& Record, const URZ_ConsoleCommandBuilder* Declaration, const FString& Name)
{
    // Runs after ApplyDeclaration, which sets bServer and fills the arguments; in the other order
    // the declaration would overwrite the alias's choices.
    const FRZ_ConsoleAliasOptions* Options = Declaration ? Declaration->AliasOptions.Find(Name.ToLower()) : nullptr;
    if (!Options) return;
    if (Options->Route != ERZ_ConsoleRoute::Inferred) Record.bServer = Options->Route == ERZ_ConsoleRoute::Server;
    if (Options->Value.IsSet()) Record.Arguments.Empty();
}

// The pointer leads into Record.Arguments and is lost as soon as another argument is added.
FRZ_ConsoleArgumentSpec* FindSpec(FRZ_ConsoleCommandLookup& Record, const FString& Name)
{
    return Record.Arguments.FindByPredicate([&](const FRZ_ConsoleArgumentSpec& Spec) { return Spec.Name.Equals(Name, ESearchCase::IgnoreCase); });
}

// Merges one declared argument into the record, matched by name without regard to case. Index must
// be valid for ArgumentNames. Arguments may be shorter or hold null there, in which case the
// argument is present but gets no builder settings.
void ApplyArgument(FRZ_ConsoleCommandLookup& Record, const URZ_ConsoleCommandBuilder& Declaration, int32 Index)
{
    URZ_ConsoleArgumentBuilder* Builder = Declaration.Arguments.IsValidIndex(Index) ? Declaration.Arguments[Index].Get() : nullptr;
    const FString Name = Declaration.ArgumentNames[Index].ToString();
    FRZ_ConsoleArgumentSpec* Spec = FindSpec(Record, Name);
    if (!Spec)
    {
        // An argument the record lacks is appended. Its type and options come from the handler's
        // parameter of the same name if there is one; otherwise only the name is known at this
        // point.
        FRZ_ConsoleArgumentSpec Described;
        const UFunction* Handler =
            Declaration.HandlerClass ? Declaration.HandlerClass->FindFunctionByName(Declaration.HandlerFunction) : nullptr;
        for (TFieldIterator<FProperty> It(Handler); Handler && It; ++It)
        {
            if (It->GetName().Equals(Name, ESearchCase::IgnoreCase)) Described = RZ_Console::DescribeParameter(**It);
        }
        // The declared spelling replaces the one taken from the handler's property.
        Described.Name = Name;
        Spec = &Record.Arguments.Add_GetRef(MoveTemp(Described));
    }
    if (!Builder) return;
    Spec->Builder = Builder;
    if (Builder->DefaultValue.IsSet()) Spec->DefaultValue = Builder->DefaultValue;
    // Comes after the default is copied, so an argument that may be omitted loses both a default
    // it already had and one the builder sets.
    if (Builder->bOptionalOmitted)
    {
        Spec->DefaultValue.Reset();
        Spec->bOptionalOmitted = true;
    }
    // Indexed by the value of Kind, so the order has to follow the enumerators. The range test
    // below keeps 0 and values above 4 away from the table; kind 3, for example, reads "double".
    static const TCHAR* const TypeByKind[] = {nullptr, TEXT("FString"), TEXT("int"), TEXT("double"), TEXT("bool")};
    const uint8 Kind = static_cast<uint8>(Builder->Kind);
    if (Kind >= 1 && Kind <= 4)
    {
        Spec->bNumeric = Builder->Kind == ERZ_ConsoleArgumentKind::Integer || Builder->Kind == ERZ_ConsoleArgumentKind::Number;
        // A type name taken from a real parameter is kept; the table only fills an empty one,
        // while bNumeric follows the declared kind in both cases.
        if (Spec->TypeName.IsEmpty()) Spec->TypeName = TypeByKind[Kind];
    }
    Spec->Options.Append(Builder->Values);
    // Added after the declared values, so those stay first and only the missing boolean words
    // follow.
    if (Builder->Kind == ERZ_ConsoleArgumentKind::Boolean) RZ_Console::AddBooleanOptions(*Spec);
}
}

namespace
{
// The controller's own receivers, in the order the console asks them.
TArray<UObject*> OwnCommandReceivers(APlayerController* Player)
{
    // The list may contain null, for instance for a missing pawn or HUD, so callers test each
    // entry with IsLive. The order decides precedence: FindOwnExecFunction returns the first
    // match, and the catalogue marks later ones of the same name as shadowed.
    TArray<UObject*> Receivers;
    if (!IsLive(Player)) return Receivers;
    UWorld* World = Player->GetWorld();
    Receivers.Add(Player);
    Receivers.Add(Player->GetPawn());
    Receivers.Add(Player->GetHUD());
    // The game mode exists only on the server, so this entry is null on a client.
    Receivers.Add(World ? World->GetAuthGameMode() : nullptr);
    if (UCheatManager* CheatManager = Player->CheatManager)
    {
        for (UCheatManagerExtension* Extension : CheatManager->CheatManagerExtensions) Receivers.Add(Extension);
        Receivers.Add(CheatManager);
    }
    Receivers.Add(World ? World->GetGameState() : nullptr);
    Receivers.Add(Player->PlayerCameraManager.Get());
    return Receivers;
}

// The player controller a live debug camera controller was made for, when it is alive.
APlayerController* OriginalOfDebugCamera(APlayerController* Player)
{
    const ADebugCameraController* Debug = IsLive(Player) ? Cast<ADebugCameraController>(Player) : nullptr;
    APlayerController* Original = Debug ? Debug->OriginalControllerRef.Get() : nullptr;
    // The comparison with Player keeps the same receivers from being searched and listed twice.
    return IsLive(Original) && Original != Player ? Original : nullptr;
}

// The exec function of that name on the controller's own receivers, with the cheat manager's
// authority rule.
UFunction* FindOwnExecFunction(APlayerController* Player, const FString& Name, bool& bOutAuthorityOnly)
{
    // The flag describes the function of this name on the cheat manager or, failing that, on the
    // first extension that has it. It is worked out separately from the receiver search below, so
    // it can be true even when the function returned belongs to an earlier receiver such as the
    // pawn.
    bOutAuthorityOnly = false;
    if (IsLive(Player) && Player->CheatManager)
    {
        const UFunction* Own = FindExec(Player->CheatManager, Name);
        if (!Own)
        {
            for (const UCheatManagerExtension* Extension : Player->CheatManager->CheatManagerExtensions)
            {
                if ((Own = FindExec(Extension, Name))) break;
            }
        }
        bOutAuthorityOnly = Own && Own->HasAnyFunctionFlags(FUNC_BlueprintAuthorityOnly);
    }
    for (UObject* Receiver : OwnCommandReceivers(Player))
    {
        if (!IsLive(Receiver)) continue;
        if (UFunction* Function = FindExec(Receiver, Name)) return Function;
    }
    return nullptr;
}
}

namespace RZ_Console
{
TArray<UObject*> GetCommandReceivers(APlayerController* Player)
{
    // Only one step is followed: the original controller contributes its own receivers, not those
    // of a further original.
    TArray<UObject*> Receivers = OwnCommandReceivers(Player);
    // A debug camera controller's player controller answers after it.
    if (APlayerController* Original = OriginalOfDebugCamera(Player)) Receivers.Append(OwnCommandReceivers(Original));
    return Receivers;
}

UFunction* FindExecFunction(APlayerController* Player, const FString& Name, bool& bOutAuthorityOnly)
{
    // Each call clears bOutAuthorityOnly on entry, so after a fallback to the original controller
    // the flag reflects that controller's cheat manager.
    if (UFunction* Function = FindOwnExecFunction(Player, Name, bOutAuthorityOnly)) return Function;
    // A debug camera controller's player controller is searched last, by the same rule.
    if (APlayerController* Original = OriginalOfDebugCamera(Player)) return FindOwnExecFunction(Original, Name, bOutAuthorityOnly);
    return nullptr;
}

// Builds an argument from a reflected property: an enum or bool gets a list of options, a plain
// number gets bNumeric, and other types carry just name and type.
FRZ_ConsoleArgumentSpec DescribeParameter(const FProperty& Parameter)
{
    FRZ_ConsoleArgumentSpec Spec;
    Spec.Name = Parameter.GetName().IsEmpty() ? FString(TEXT("None")) : Parameter.GetName();
    Spec.TypeName = Parameter.GetCPPType();
    UEnum* Enum = nullptr;
    if (const FEnumProperty* EnumProperty = CastField<FEnumProperty>(&Parameter)) Enum = EnumProperty->GetEnum();
    else if (const FByteProperty* ByteProperty = CastField<FByteProperty>(&Parameter)) Enum = ByteProperty->Enum;
    Spec.Enum = Enum;
    // FByteProperty is itself a numeric property, so the enum has to be ruled out first. A plain
    // uint8 has no enum and counts as a number; a byte with an enum goes on to the options below.
    if (!Enum && CastField<FNumericProperty>(&Parameter))
    {
        Spec.bNumeric = true;
        return Spec;
    }
    // Every enumerator but the generated maximum.
    for (int32 Index = 0; Enum && Index + 1 < Enum->NumEnums(); ++Index)
    {
        // With enumerators A, B and C plus the maximum, NumEnums is 4 and the loop ends after
        // index 2. Without an enum it does not run at all.
        const FString Name = Enum->GetNameStringByIndex(Index);
        Spec.Options.Add({Name, Name});
    }
    if (CastField<FBoolProperty>(&Parameter)) AddBooleanOptions(Spec);
    return Spec;
}

// Null gives an empty record, which LookupCommand recognises by its missing Definition. Otherwise
// the steps go from the reflected signature to the declaration and then the native defaults, which
// fill only what is still empty.
FRZ_ConsoleCommandLookup DescribeFunction(UFunction* Function)
{
    FRZ_ConsoleCommandLookup Record;
    if (!Function) return Record;
    Record.DisplayName = Record.TargetName = Function->GetName();
    Record.ExecFunction = Function;
    Record.bExecFunction = true;
    if (const UClass* Owner = Function->GetOwnerClass()) Record.Source = Owner->GetName();
    Record.Origin = OriginOf(Function->GetOwnerClass());
    Record.bServer = IsServerFunction(Function);
    for (TFieldIterator<FProperty> It(Function); It; ++It)
    {
        // Local variables of a Blueprint function are properties of it too; the parameter flag
        // leaves them out, and the return value is not something the user types.
        if (!It->HasAnyPropertyFlags(CPF_Parm) || It->HasAnyPropertyFlags(CPF_ReturnParm)) continue;
        Record.Arguments.Add(DescribeParameter(**It));
    }
    ApplyDeclaration(Record);
    if (Function->HasAnyFunctionFlags(FUNC_Native)) ApplyNativeDefaults(Record, *Function, LoadNativeDefaults().get());
    // Done after ApplyDeclaration, which can replace or append arguments and so change which one
    // is last. A signature (int32, FString) marks the second argument; (FString, int32) marks
    // none.
    if (!Record.Arguments.IsEmpty() && Record.Arguments.Last().TypeName.Equals(TEXT("FString"), ESearchCase::IgnoreCase))
    {
        Record.Arguments.Last().bRestOfLine = true;
    }
    return Record;
}

// The document is a flat map whose keys are the function's path plus a suffix, such as
// "/Script/Engine.CheatManager:Slomo.NewTimeDilation" for an argument or
// "/Script/Engine.CheatManager:Slomo.Help" for the help. Text and defaults already present win,
// and a null document changes nothing.
void ApplyNativeDefaults(FRZ_ConsoleCommandLookup& Record, const UFunction& Function, const FJsonObject* Document)
{
    if (!Document) return;
    const FString Path = Function.GetPathName();
    FString Text;
    if (Record.HelpText.IsEmpty() && Document->TryGetStringField(Path + TEXT(".Help"), Text)) Record.HelpText = Text;
    for (FRZ_ConsoleArgumentSpec& Spec : Record.Arguments)
    {
        if (!Spec.DefaultValue.IsSet() && Document->TryGetStringField(Path + TEXT(".") + Spec.Name, Text)) Spec.DefaultValue = Text;
    }
}

FRZ_ConsoleCommandLookup DescribeConsoleObject(const FString& Name, IConsoleObject& Object)
{
    FRZ_ConsoleCommandLookup Record;
    Record.DisplayName = Record.TargetName = Name;
    Record.HelpText = Object.GetHelp();
    Record.Source = TEXT("Console manager");
    Record.Origin = RZ_Console::IsProjectConsoleName(Name) ? ERZ_ConsoleOrigin::Project : ERZ_ConsoleOrigin::Unreal;
    IConsoleVariable* Variable = Object.AsVariable();
    Record.bVariable = Variable != nullptr;
    // Holds for a command without a declaration; ApplyDeclaration works the value out again when
    // it finds one.
    Record.bHandlerManaged = Object.IsCommand();
    if (Variable)
    {
        FRZ_ConsoleArgumentSpec Spec;
        Spec.Name = TEXT("Value");
        // This is the variable's value at the moment of the lookup, not the one it was registered
        // with.
        Spec.DefaultValue = Variable->GetString();
        Spec.bNumeric = Variable->AsVariableInt() || Variable->AsVariableFloat();
        // Checked in the order bool, int, float; whatever matches none of them is treated as text.
        Spec.TypeName = Variable->AsVariableBool() ? TEXT("bool") : Variable->AsVariableInt() ? TEXT("int32") : Variable->AsVariableFloat() ? TEXT("float") : TEXT("FString");
        if (Variable->AsVariableBool()) AddBooleanOptions(Spec);
        Record.Arguments.Add(MoveTemp(Spec));
    }
    ApplyDeclaration(Record);
    return Record;
}

// Lays the registry's declaration over a record and leaves the record alone when there is none. A
// record with an exec function is matched by that function, others by DisplayName, so one of the
// two must be set beforehand.
void ApplyDeclaration(FRZ_ConsoleCommandLookup& Record)
{
    const URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::Get();
    URZ_ConsoleCommandBuilder* Declaration =
        Record.ExecFunction.IsValid() ? Registry->FindByExecFunction(Record.ExecFunction.Get()) : Registry->FindByPublicName(Record.DisplayName);
    if (!Declaration) return;
    Record.Definition = Declaration;
    Record.DisplayName = Declaration->CommandName;
    Record.TargetName = Declaration->TargetName.IsEmpty() ? Declaration->CommandName : Declaration->TargetName;
    Record.Aliases = Declaration->Aliases;
    // An ability-system alias takes the arguments of its completion function.
    if (UFunction* Completion = Declaration->SuggestionClass ? Declaration->SuggestionClass->FindFunctionByName(Declaration->SuggestionFunction) : nullptr)
    {
        // This runs ApplyDeclaration again for the completion function's own declaration. The
        // arguments found replace the record's, whereas the help only fills an empty text.
        FRZ_ConsoleCommandLookup Described = DescribeFunction(Completion);
        Record.Arguments = MoveTemp(Described.Arguments);
        if (Record.HelpText.IsEmpty()) Record.HelpText = Described.HelpText;
    }
    // An explicit origin wins, then the exec class, then the handler class. With none of these the
    // record keeps the origin it came with.
    if (Declaration->CommandOrigin.IsSet()) Record.Origin = Declaration->CommandOrigin.GetValue();
    else if (Declaration->ExecClass) Record.Origin = OriginOf(Declaration->ExecClass);
    else if (Declaration->HandlerClass) Record.Origin = OriginOf(Declaration->HandlerClass);
    if (!Declaration->HelpText.IsEmpty()) Record.HelpText = Declaration->HelpText;
    if (Declaration->Route != ERZ_ConsoleRoute::Inferred)
    {
        Record.bServer = Declaration->Route == ERZ_ConsoleRoute::Server;
    }
    else
    {
        // Overwrites bServer, so anything the caller wants to add to an inferred route has to be
        // added afterwards, as LookupCommand does with the authority rule.
        const UFunction* Declared = Declaration->ExecClass ? Declaration->ExecClass->FindFunctionByName(Declaration->ExecFunction) : nullptr;
        Record.bServer = IsServerFunction(Record.ExecFunction.Get()) || IsServerFunction(Declared);
    }
    // True for a completion-only declaration, or when neither a variable, an exec function, a
    // handler class nor a declared argument describes the input. A declared console command with
    // one argument therefore gets false, even though DescribeConsoleObject had set true.
    Record.bHandlerManaged = Declaration->bCompletionOnly ||
                             (!Record.bVariable && !Record.bExecFunction && !Declaration->HandlerClass && Declaration->Arguments.IsEmpty());
    // Last, because the completion function above may have replaced the whole argument list;
    // settings applied earlier would be lost with the old list.
    for (int32 Index = 0; Index < Declaration->ArgumentNames.Num(); ++Index) ApplyArgument(Record, *Declaration, Index);
}

// Adds only the words not yet offered, ignoring case, so repeated calls on one argument are
// harmless. An argument that already offers "True" gains "false", "0" and "1".
void AddBooleanOptions(FRZ_ConsoleArgumentSpec& Spec)
{
    for (const TCHAR* Word : {TEXT("false"), TEXT("true"), TEXT("0"), TEXT("1")})
    {
        const bool bThere = Spec.Options.ContainsByPredicate([&](const FRZ_ConsoleOption& Option) { return Option.Value.Equals(Word, ESearchCase::IgnoreCase); });
        if (!bThere) Spec.Options.Add({Word, Word});
    }
}

// Tries a declared exec class, then an engine console object, then the exec functions the player
// reaches, and finally falls back to a record of the bare name. It never reports failure, so
// callers judge from the record whether the name is usable.
FRZ_ConsoleCommandLookup LookupCommand(APlayerController* Player, const FString& Name)
{
    URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::Get();
    URZ_ConsoleCommandBuilder* Declaration = Registry->FindByPublicName(Name);
    FRZ_ConsoleCommandLookup Record;
    if (Declaration && Declaration->ExecClass)
    {
        Record = DescribeFunction(Declaration->ExecClass->FindFunctionByName(Declaration->ExecFunction));
        if (!Record.Definition.IsValid())
        {
            // The declared class has no such function: the declaration still says what the name is.
            Record.DisplayName = Record.TargetName = Name;
            ApplyDeclaration(Record);
        }
        // Uses the name as typed, not the target, because the options belong to the alias.
        ApplyAliasOptions(Record, Declaration, Name);
        return Record;
    }
    // An alias is searched under its target; an undeclared name is searched as it stands.
    const FString Looked = Declaration ? Declaration->TargetName : Name;
    IConsoleObject* Object = IConsoleManager::Get().FindConsoleObject(*Looked, false);
    // An unregistered object can stay in the console manager with this flag set, so finding it is
    // not enough. Objects the registry registered itself are passed over here and described
    // through their declaration further down.
    if (Object && !Object->TestFlags(ECVF_Unregistered) && !Registry->IsRegisteredByRegistry(Looked))
    {
        Record = DescribeConsoleObject(Looked, *Object);
        ApplyAliasOptions(Record, Declaration, Name);
        return Record;
    }
    bool bAuthorityOnly = false;
    if (UFunction* Function = FindExecFunction(Player, Looked, bAuthorityOnly))
    {
        Record = DescribeFunction(Function);
        const URZ_ConsoleCommandBuilder* Found = Record.Definition.Get();
        // An explicit route in the declaration beats the cheat manager's authority rule; the rule
        // counts only when the route is inferred.
        if (!Found || Found->Route == ERZ_ConsoleRoute::Inferred) Record.bServer |= bAuthorityOnly;
        ApplyAliasOptions(Record, Declaration, Name);
        return Record;
    }
    // Reached by names that no engine object or reachable function answers to, including declared
    // commands that run through a handler class.
    Record.DisplayName = Record.TargetName = Looked;
    ApplyDeclaration(Record);
    ApplyAliasOptions(Record, Declaration, Name);
    return Record;
}
}

namespace
{
// A record of an exec function is kept only when a live receiver of the player can run it.
bool HasLiveReceiver(APlayerController* Player, const FRZ_ConsoleCommandLookup& Record)
{
    // Variables, console commands and bare names have no exec function and need no receiver.
    if (!Record.ExecFunction.IsValid()) return true;
    const URZ_ConsoleCommandBuilder* Declaration = Record.Definition.Get();
    return RZ_Console::FindReceiver(Player, Record.ExecFunction.Get(), Declaration ? Declaration->ExecClass : nullptr) != nullptr;
}

bool HasRegisteredObject(const FString& Name)
{
    const IConsoleObject* Object = IConsoleManager::Get().FindConsoleObject(*Name, false);
    return Object && !Object->TestFlags(ECVF_Unregistered);
}

// The engine's auto-complete lines for a player: the manual list, the listeners' lines, one line per
// show flag, then the viewport console's own list with its additions.
TArray<FAutoCompleteCommand> GatherAutoCompleteItems(APlayerController* Player)
{
    // A copy, so the lines added below do not end up in the settings' default object.
    TArray<FAutoCompleteCommand> Items = GetDefault<UConsoleSettings>()->ManualAutoCompleteList;
    UConsole::RegisterConsoleAutoCompleteEntries.Broadcast(Items);
    FEngineShowFlags::IterateAllFlags([&](const FEngineShowFlags::FFlag& Flag) {
        Items.Add({TEXT("Show ") + Flag.Name, TEXT("Toggle show flag: ") + Flag.DisplayName});
        // Returning true keeps the iteration going to the next flag.
        return true;
    });
    // A controller whose player is a network connection gives null here, and the viewport
    // console's lines are then left out.
    const ULocalPlayer* LocalPlayer = Cast<ULocalPlayer>(Player->GetPlayer());
    const UGameViewportClient* Viewport = LocalPlayer ? LocalPlayer->ViewportClient.Get() : nullptr;
    if (UConsole* ViewportConsole = Viewport ? Viewport->ViewportConsole.Get() : nullptr)
    {
        Items.Append(ViewportConsole->AutoCompleteList);
        ViewportConsole->AugmentRuntimeAutoCompleteList(Items);
    }
    return Items;
}

// The lower-case names of the exec functions of every class, made once per catalogue build when a
// line names nothing the player reaches.
struct FExecFunctionNames
{
    bool Contains(const FString& Name)
    {
        // The optional tells "not built yet" from "built but empty". Walking the functions of all
        // classes is costly, so it waits for the first question and its result is reused.
        if (!Names.IsSet())
        {
            Names.Emplace();
            TArray<UClass*> Classes;
            GetDerivedClasses(UObject::StaticClass(), Classes);
            for (const UClass* Class : Classes)
            {
                // The iterator also visits inherited functions, so the same name turns up for many
                // classes; the set keeps it once.
                for (TFieldIterator<UFunction> It(Class); It; ++It)
                {
                    if (It->HasAnyFunctionFlags(FUNC_Exec)) Names->Add(It->GetName().ToLower());
                }
            }
        }
        return Names->Contains(Name.ToLower());
    }
    TOptional<TSet<FString>> Names;
};

// The entry an auto-complete line names: listed already, or looked up and appended unless the player
// cannot reach it (an exec function none of its receivers has, such as a cheat without a cheat
// manager). INDEX_NONE when the line is dropped.
int32 FindOrAddItemEntry(APlayerController* Player, const FString& Word, TArray<FRZ_ConsoleCommandLookup>& Catalogue, TMap<FString, int32>& NameIndex,
                         FExecFunctionNames& ExecNames)
{
    if (const int32* Position = NameIndex.Find(Word.ToLower())) return *Position;
    FRZ_ConsoleCommandLookup Record = RZ_Console::LookupCommand(Player, Word);
    if (!HasLiveReceiver(Player, Record)) return INDEX_NONE;
    // Bare means the lookup found nothing behind the word: no function, declaration, variable or
    // registered object.
    const bool bBare = !Record.ExecFunction.IsValid() && !Record.Definition.IsValid() && !Record.bVariable && !HasRegisteredObject(Record.TargetName);
    // A bare word that is an exec function of some class names a command this player cannot reach,
    // so the line is dropped. A bare word no class knows is kept. The order of the test avoids
    // building the name set for words that are not bare.
    if (bBare && ExecNames.Contains(Word)) return INDEX_NONE;
    const URZ_ConsoleCommandBuilder* Declaration = Record.Definition.Get();
    const bool bDescribesObject = Declaration && !Declaration->ExecClass && !Declaration->HandlerClass;
    // An alias that merely points to a console object is worth nothing while that object is not
    // registered. A word equal to the target itself passes.
    if (bDescribesObject && !Record.TargetName.Equals(Word, ESearchCase::IgnoreCase) && !HasRegisteredObject(Record.TargetName)) return INDEX_NONE;
    // ApplyDeclaration may have set the command's main name; the entry must show the word it is
    // indexed under.
    Record.DisplayName = Word;
    const int32 Position = Catalogue.Add(MoveTemp(Record));
    NameIndex.Add(Word.ToLower(), Position);
    return Position;
}

// A line of more than one word gives a command without known arguments a rest-of-line argument; a
// line of two words offers its second word as a value of the single argument.
void ApplyAutoCompleteItem(FRZ_ConsoleCommandLookup& Entry, const TArray<FRZ_ConsoleToken>& Words, const FString& Description)
{
    // Has to precede the next block, which needs exactly one argument. For lines "foo a" and "foo
    // b" on an unknown foo, the first creates the argument and offers a, and the second finds that
    // argument and adds b. A line "foo a b" creates the argument but offers no value.
    if (Words.Num() > 1 && Entry.Arguments.IsEmpty() && !Entry.bExecFunction && !Entry.Definition.IsValid() && !Entry.bVariable)
    {
        FRZ_ConsoleArgumentSpec Rest;
        Rest.Name = TEXT("Arguments");
        Rest.TypeName = TEXT("FString");
        Rest.bRestOfLine = true;
        Entry.Arguments.Add(MoveTemp(Rest));
    }
    if (Words.Num() == 2 && !Words[1].Text.IsEmpty() && Entry.Arguments.Num() == 1)
    {
        FRZ_ConsoleArgumentSpec& Spec = Entry.Arguments[0];
        const URZ_ConsoleArgumentBuilder* Builder = Spec.Builder.Get();
        const bool bProvided = Builder && (Builder->ValueProvider.Get() || Builder->ExampleProvider.Get());
        const FString& Value = Words[1].Text;
        const bool bListed = Spec.Options.ContainsByPredicate([&](const FRZ_ConsoleOption& Option) { return Option.Value.Equals(Value, ESearchCase::IgnoreCase); });
        // An enum or a provider already supplies the values, and a value listed before is not
        // repeated.
        if (!Spec.Enum.IsValid() && !bProvided && !bListed)
        {
            FRZ_ConsoleOption Option;
            Option.Value = Option.Label = Value;
            Option.Detail = Description;
            Spec.Options.Add(MoveTemp(Option));
        }
    }
    // The description of a longer line belongs to that one use, so it does not become the help of
    // the command.
    if (Words.Num() == 1 && Entry.HelpText.IsEmpty()) Entry.HelpText = Description;
}

void AddAutoCompleteItems(APlayerController* Player, TArray<FRZ_ConsoleCommandLookup>& Catalogue)
{
    TMap<FString, int32> NameIndex;
    FExecFunctionNames ExecNames;
    for (int32 Position = 0; Position < Catalogue.Num(); ++Position)
    {
        // Shadowed entries are left out so that the lines enrich the entry that actually answers
        // to the name. FindOrAdd keeps the first position if a name occurs twice.
        if (!Catalogue[Position].bShadowed) NameIndex.FindOrAdd(Catalogue[Position].DisplayName.ToLower(), Position);
    }
    for (const FAutoCompleteCommand& Item : GatherAutoCompleteItems(Player))
    {
        const TArray<FRZ_ConsoleToken> Words = RZ_Console::Tokenize(Item.Command);
        if (Words.IsEmpty() || !Words.Last().bClosed || Item.Desc.Equals(TEXT(">"), ESearchCase::IgnoreCase)) continue;
        const int32 Position = FindOrAddItemEntry(Player, Words[0].Text, Catalogue, NameIndex, ExecNames);
        if (Position != INDEX_NONE) ApplyAutoCompleteItem(Catalogue[Position], Words, Item.Desc);
    }
}
}

void RZConsole_BuildCatalogue(APlayerController* Player, TArray<FRZ_ConsoleCommandLookup>& Catalogue)
{
    TRACE_CPUPROFILER_EVENT_SCOPE(RZConsole_BuildCatalogue);
    // Emptied before the player is checked, so a missing or dying player leaves an empty catalogue
    // instead of the previous one.
    Catalogue.Reset();
    if (!IsLive(Player)) return;
    // Exec functions of the receivers, a later receiver's of a name already listed shadowed.
    TMap<FString, TArray<int32>> ExecPositions;
    for (UObject* Receiver : RZ_Console::GetCommandReceivers(Player))
    {
        if (!IsLive(Receiver)) continue;
        for (TFieldIterator<UFunction> It(Receiver->GetClass()); It; ++It)
        {
            if (!It->HasAnyFunctionFlags(FUNC_Exec)) continue;
            FRZ_ConsoleCommandLookup Record = RZ_Console::DescribeFunction(*It);
            RZ_Console::ApplyDeclaration(Record);
            // Keyed by the display name after the declaration was applied. The iterator visits a
            // class before its super class, so an overriding function is listed first and the one
            // it overrides is shadowed.
            TArray<int32>& Positions = ExecPositions.FindOrAdd(Record.DisplayName.ToLower());
            Record.bShadowed = !Positions.IsEmpty();
            Positions.Add(Catalogue.Add(MoveTemp(Record)));
        }
    }
    // Engine console objects shadow exec functions of their name.
    const URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::Get();
    IConsoleManager::Get().ForEachConsoleObjectThatStartsWith(FConsoleObjectVisitor::CreateLambda([&](const TCHAR* Name, IConsoleObject* Object) {
        // Objects made by the registry are skipped here; the later stages list them from their
        // declarations.
        if (!Object || Object->TestFlags(ECVF_Unregistered) || Registry->IsRegisteredByRegistry(Name)) return;
        Catalogue.Add(RZ_Console::DescribeConsoleObject(Name, *Object));
        if (const TArray<int32>* Positions = ExecPositions.Find(FString(Name).ToLower()))
        {
            // If exec functions named Foo sit at positions 3 and 17, a console object foo shadows
            // both. This matches LookupCommand, which asks the console manager before the
            // receivers.
            for (const int32 Position : *Positions) Catalogue[Position].bShadowed = true;
        }
    }));
    // Needs the functions and console objects in place to find the entries its lines name, and
    // must come before Listed is filled so that names added here are not added again.
    AddAutoCompleteItems(Player, Catalogue);
    // Declared names not listed yet.
    TSet<FString> Listed;
    for (const FRZ_ConsoleCommandLookup& Entry : Catalogue)
    {
        if (!Entry.bShadowed) Listed.Add(Entry.DisplayName.ToLower());
    }
    for (const URZ_ConsoleCommandBuilder* Declaration : Registry->Commands)
    {
        if (!Declaration || Declaration->bInvalid) continue;
        // A declaration without an exec or handler class only describes a console object, so it
        // adds nothing while that object is not registered.
        if (!Declaration->ExecClass && !Declaration->HandlerClass && !HasRegisteredObject(Declaration->TargetName)) continue;
        TArray<FString> Names = Declaration->Aliases;
        const bool bNameIsAlias = Names.ContainsByPredicate([&](const FString& Alias) { return Alias.Equals(Declaration->CommandName, ESearchCase::IgnoreCase); });
        // Without a handler, a command name equal to its target is no extra name. A declaration of
        // Foo with target Foo and alias f contributes just f.
        const bool bNameIsTarget = !Declaration->HandlerClass && Declaration->CommandName.Equals(Declaration->TargetName, ESearchCase::IgnoreCase);
        if (!bNameIsAlias && !bNameIsTarget) Names.Add(Declaration->CommandName);
        for (const FString& Name : Names)
        {
            if (Name.IsEmpty() || Listed.Contains(Name.ToLower())) continue;
            FRZ_ConsoleCommandLookup Record = RZ_Console::LookupCommand(Player, Name);
            // LookupCommand returns a record even for an exec function none of the player's
            // receivers has; such names are left out.
            if (!HasLiveReceiver(Player, Record)) continue;
            // Restores the alias, since the lookup may have put the declaration's command name
            // here.
            Record.DisplayName = Name;
            Listed.Add(Name.ToLower());
            Catalogue.Add(MoveTemp(Record));
        }
    }
}
