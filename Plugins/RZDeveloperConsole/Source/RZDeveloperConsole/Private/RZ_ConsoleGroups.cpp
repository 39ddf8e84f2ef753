/*
 * Looks up saved console groups by typed name or one-based position, offers them as completion
 * values, and runs a chosen group's lines in order. The completion list, the value check and the
 * run command read the same settings array, and both the check and the run go through FindGroup,
 * so they accept the same text. While a group runs, its name stays in a process-wide list, and a
 * run that finds its own name there is refused.
 */
#include "RZ_ConsoleGroups.h"

#include "RZDeveloperConsoleLog.h"

#include "RZ_ConsoleArgumentBuilder.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleEditorSettings.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleResolution.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ConsoleGroupValueProvider);
IMPLEMENT_CLASS(URZ_ConsoleGroupRunCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "Group"});

namespace
{
// The names of the groups whose run is in progress on this machine.
TArray<FString>& RunningGroups()
{
    // A function-local static, so nested runs see one list; callers get a reference and their
    // changes persist.
    static TArray<FString> Names;
    return Names;
}

FString NotFound(const FString& Text)
{
    return FString::Printf(TEXT("No console group is named or numbered %s."), *Text);
}

// Nine digits at most keeps the later Atoi inside int32, as 999999999 is below 2147483647. A name
// of ten digits therefore counts as a name. Zero passes here and is refused by FindGroup's range
// check.
bool IsPosition(const FString& Text)
{
    if (Text.IsEmpty() || Text.Len() > 9) return false;
    for (const TCHAR Char : Text)
    {
        if (Char < '0' || Char > '9') return false;
    }
    return true;
}

// Whether the group at Index can be typed by its name: not empty, no white space or double quote, not
// a position, and no other group of that name.
bool IsTypeableGroupName(const TArray<FRZ_ConsoleCommandGroup>& Groups, int32 Index)
{
    const FString& Name = Groups[Index].Name;
    // FindGroup reads digits as a position first, so a group named 2 could not be reached by that
    // name.
    if (Name.IsEmpty() || IsPosition(Name)) return false;
    for (const TCHAR Char : Name)
    {
        if (Char == ' ' || Char == '\t' || Char == '\n' || Char == '\r' || Char == '"') return false;
    }
    for (int32 Other = 0; Other < Groups.Num(); ++Other)
    {
        // Compared without case because FindGroup matches that way: with Build and build in the
        // list, the name would reach only the first, so both are offered by position.
        if (Other != Index && Groups[Other].Name.Equals(Name, ESearchCase::IgnoreCase)) return false;
    }
    return true;
}
}

namespace RZ_Console
{
TOptional<int32> FindGroup(const FString& Typed)
{
    const FString Text = Typed.TrimStartAndEnd();
    if (Text.IsEmpty()) return {};
    const TArray<FRZ_ConsoleCommandGroup>& Groups = URZ_ConsoleEditorSettings::Get()->CommandGroups;
    if (IsPosition(Text))
    {
        // Digits select by position alone. With three groups, 2 gives index 1, while 0 and 4 give
        // nothing, even when a group is named 4.
        const int32 Position = FCString::Atoi(*Text);
        if (Position >= 1 && Position <= Groups.Num()) return Position - 1;
        return {};
    }
    // Both sides are trimmed, so stored surrounding spaces do not matter; among equal names the
    // first one wins.
    const int32 Index = Groups.IndexOfByPredicate([&](const FRZ_ConsoleCommandGroup& Group) { return Group.Name.TrimStartAndEnd().Equals(Text, ESearchCase::IgnoreCase); });
    if (Index == INDEX_NONE) return {};
    return Index;
}
}

URZ_ConsoleGroupValueProvider::URZ_ConsoleGroupValueProvider()
{
    TypeId = TEXT("CommandGroup");
    // Renamed or added groups show within a second.
    RefreshSeconds = 1.0f;
}

TArray<FRZ_ConsoleOption> URZ_ConsoleGroupValueProvider::Complete_Implementation(const FRZ_ConsoleValueContext& Query) const
{
    TArray<FRZ_ConsoleOption> Options;
    const TArray<FRZ_ConsoleCommandGroup>& Groups = URZ_ConsoleEditorSettings::Get()->CommandGroups;
    for (int32 Index = 0; Index < Groups.Num(); ++Index)
    {
        const FRZ_ConsoleCommandGroup& Group = Groups[Index];
        const int32 Position = Index + 1;
        FRZ_ConsoleOption& Option = Options.AddDefaulted_GetRef();
        // A third group named "my group" gets the value 3, since its space rules the name out,
        // while the label still shows the name.
        Option.Value = IsTypeableGroupName(Groups, Index) ? Group.Name : FString::FromInt(Position);
        Option.Label = Group.Name.IsEmpty() ? Option.Value : Group.Name;
        const int32 Lines = Group.Commands.Num();
        Option.Detail = FString::Printf(TEXT("Group %d - %d %s"), Position, Lines, Lines == 1 ? TEXT("command") : TEXT("commands"));
    }
    return Options;
}

FRZ_ConsoleValueResult URZ_ConsoleGroupValueProvider::ResolveValue_Implementation(const FRZ_ConsoleValueContext& Query, const FString& Value) const
{
    FRZ_ConsoleValueResult Result;
    Result.Value = Value;
    if (!RZ_Console::FindGroup(Value).IsSet())
    {
        Result.bValid = false;
        Result.Error = NotFound(Value);
    }
    return Result;
}

void URZ_ConsoleGroupRunCheat::Define(URZ_ConsoleCommandBuilder* Command) const
{
    Command->Name(TEXT("group.run"))
        ->Help(TEXT("Run every command in a saved console group, in order. Pass the group name or its position (1 is the first group)."))
        ->Arg(TEXT("Group"), URZ_ConsoleArgs::Custom(URZ_ConsoleGroupValueProvider::StaticClass()))
        ->Local()
        ->ExecuteByName(TEXT("Run"));
}

void URZ_ConsoleGroupRunCheat::Run(URZ_ConsoleExecution* Context, const FString& GroupText)
{
    const TOptional<int32> Index = RZ_Console::FindGroup(GroupText);
    if (!Index.IsSet())
    {
        Context->Fail(NotFound(GroupText));
        return;
    }
    // A copy, not a reference: a line of the group may change the settings array while the loop is
    // still walking the commands.
    const FRZ_ConsoleCommandGroup Group = URZ_ConsoleEditorSettings::Get()->CommandGroups[Index.GetValue()];
    TArray<FString>& Running = RunningGroups();
    // Catches indirect loops too: when A runs B and B runs A, the second run of A still finds A in
    // the list.
    if (Running.ContainsByPredicate([&](const FString& Name) { return Name.Equals(Group.Name, ESearchCase::IgnoreCase); }))
    {
        Context->Fail(FString::Printf(TEXT("Group %s is already running. A group cannot run itself."), *Group.Name));
        return;
    }
    Running.Add(Group.Name);
    int32 Executed = 0;
    for (const FString& Line : Group.Commands)
    {
        const FString Command = Line.TrimStartAndEnd();
        // Blank lines are neither echoed nor counted. Once the context is finished the remaining
        // lines are passed over, and control still reaches the clean-up below.
        if (Command.IsEmpty() || Context->IsFinished()) continue;
        Context->Write(TEXT("> ") + Command);
        ++Executed;
        APlayerController* Player = Context->GetPlayerController();
        FString Resolved, Error;
        bool bServer = false;
        // Resolution serves as a check here: only its result and Error are used, and Execute gets
        // the line as written.
        if (!RZConsole_Resolve(Player, Command, Resolved, bServer, Error))
        {
            // The refusal belongs to the group's output (logged while the group's run is current); the
            // group goes on.
            UE_LOG(LogRZDeveloperConsole, Warning, TEXT("%s"), *Error);
            continue;
        }
        URZ_ConsoleRegistry::Execute(Player, Command);
    }
    // The loop has no early return, so this matches the Add above. A return placed in between
    // would leave the name behind and block later runs of the group.
    Running.RemoveSingle(Group.Name);
    // Refused lines were counted before they were resolved, so this message is not shown for a
    // group whose lines all failed.
    if (Executed == 0) Context->Write(FString::Printf(TEXT("Group %s has no commands."), *Group.Name));
}
