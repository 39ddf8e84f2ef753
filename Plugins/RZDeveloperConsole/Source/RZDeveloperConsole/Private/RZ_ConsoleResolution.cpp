/*
 * Turns one typed console line into the line to run, plus a flag saying whether it belongs on the
 * server, or into an error text. RZConsole_Resolve limits nesting and hands over to ResolveLine,
 * which splits the line, applies the cheat gate, unwraps ServerExec and looks the command up.
 * Variables then go through ResolveVariable, while declared or exec commands have their arguments
 * checked and converted one at a time. Tokenize and QuoteArgument form a pair: what one writes,
 * the other must read back. The only state kept between calls is a per-thread depth counter.
 */
#include "RZ_ConsoleResolution.h"

#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_ConsoleCatalogue.h"
#include "RZ_ConsoleRegistry.h"
#include "UObject/Class.h"

#include <cwctype>

namespace
{
// Resolutions active on this thread (forwarding nests them).
thread_local int32 GResolveDepth = 0;
// With a limit of 8, seven ServerExec words before a command still resolve, because the command
// itself is the eighth call; one more is refused.
constexpr int32 MaxResolveDepth = 8;

// Ties the counter to a scope, so that each early return in ResolveLine still lowers it. Copying
// is deleted because a copy would decrement without having incremented.
struct FDepthGuard
{
    FDepthGuard() { ++GResolveDepth; }
    ~FDepthGuard() { --GResolveDepth; }
    FDepthGuard(const FDepthGuard&) = delete;
    FDepthGuard& operator=(const FDepthGuard&) = delete;
};

bool IsSpace(TCHAR Char)
{
    return std::iswspace(static_cast<wint_t>(static_cast<unsigned char>(Char))) != 0;
}

// Holding a cheat manager is the whole test, so a null player never has cheats.
bool HasCheats(const APlayerController* Player)
{
    return Player && Player->CheatManager;
}

// An object can still be found by name after it was unregistered; the flag test makes such a
// leftover count as missing.
IConsoleObject* FindLiveConsoleObject(const FString& Name)
{
    IConsoleObject* Object = IConsoleManager::Get().FindConsoleObject(*Name, false);
    return Object && !Object->TestFlags(ECVF_Unregistered) ? Object : nullptr;
}

// Whether a command for the server is typed on a client: cheat managers live on the server only, so
// the client leaves the cheat and receiver tests of such a line to the server, which makes them again.
bool IsLeftToServer(const APlayerController* Player, bool bServer)
{
    return bServer && Player && !Player->HasAuthority();
}

// A route set on the alias itself wins over the route of the declaration; Inferred means the alias
// has no opinion. AliasOptions is searched with the lower-case name, so typed case does not
// matter.
bool RoutesToServer(const URZ_ConsoleCommandBuilder& Declaration, const FString& Name)
{
    const FRZ_ConsoleAliasOptions* Options = Declaration.AliasOptions.Find(Name.ToLower());
    if (Options && Options->Route != ERZ_ConsoleRoute::Inferred) return Options->Route == ERZ_ConsoleRoute::Server;
    return Declaration.Route == ERZ_ConsoleRoute::Server;
}

// The cheat gate: managed cheats, and aliases that go to the server or fix a value, need cheats.
bool PassesCheatGate(const APlayerController* Player, const FString& Name)
{
    const URZ_ConsoleCommandBuilder* Declaration = URZ_ConsoleRegistry::Get()->FindByPublicName(Name);
    if (!Declaration || HasCheats(Player) || IsLeftToServer(Player, RoutesToServer(*Declaration, Name))) return true;
    // Only undeclared names, players with cheats and lines left to the server got past the test
    // above, so a handler-managed command is refused here outright.
    if (Declaration->HandlerClass) return false;
    const FRZ_ConsoleAliasOptions* Options = Declaration->AliasOptions.Find(Name.ToLower());
    return !(Options && (Options->Route == ERZ_ConsoleRoute::Server || Options->Value.IsSet()));
}


// Steps 15 to 17: the declared arguments, checked and converted, appended to the resolved line.
bool ResolveArguments(APlayerController* Player, const FString& Line, const TArray<FRZ_ConsoleToken>& Tokens,
                      const FRZ_ConsoleCommandLookup& Lookup, FString& OutResolved, FString& OutError)
{
    const int32 Declared = Lookup.Arguments.Num();
    const int32 Given = Tokens.Num() - 1;
    const bool bRestOfLine = Declared > 0 && Lookup.Arguments.Last().bRestOfLine;
    // Surplus words are an error unless the last declared argument takes the rest of the line.
    if (Given > Declared && !bRestOfLine)
    {
        OutError = FString::Printf(TEXT("%s accepts %d arguments."), *Lookup.DisplayName, Declared);
        return false;
    }
    // The working copy of the words: each argument's converted value takes its word's place, so the
    // arguments that depend on it see the value the command will run with.
    TArray<FRZ_ConsoleToken> Working = Tokens;
    for (int32 Index = 1; Index <= Declared; ++Index)
    {
        const FRZ_ConsoleArgumentSpec& Spec = Lookup.Arguments[Index - 1];
        FString Raw;
        if (Index >= Tokens.Num())
        {
            // Ends the whole loop, not just this argument: later arguments are neither checked nor
            // written, and the command runs with the shorter line.
            if (Spec.bOptionalOmitted) return true;
            if (!Spec.DefaultValue.IsSet())
            {
                OutError = TEXT("Missing ") + Spec.Name + TEXT(".");
                return false;
            }
            Raw = Spec.DefaultValue.GetValue();
        }
        else if (Given > Declared && Index == Declared)
        {
            // Takes the raw text, not the token, so inner spacing and quotes survive. With two
            // declared arguments, "Cmd Bob hello  there" gives "Bob" and "hello  there".
            Raw = Line.Mid(Tokens[Index].Start).TrimStartAndEnd();
        }
        else
        {
            Raw = Tokens[Index].Text;
        }
        FRZ_ConsoleValueContext Context = RZ_Console::BuildValueContext(Player, Lookup, Working, Index - 1);
        // BuildValueContext filled Input from a single word, which is wrong for a default or for
        // the rest of the line, so the full raw text replaces it.
        Context.Input = Raw;
        if (!RZ_Console::ValidateArgument(Spec, Context, Raw, OutError, true)) return false;
        // A default has no typed word, so the list grows by one slot to hold it. Word 0 is the
        // command, which is why argument Index - 1 sits at word Index.
        if (!Working.IsValidIndex(Index)) Working.SetNum(Index + 1);
        Working[Index].Text = Raw;
        // Quoting happens after conversion, so a converted value that contains spaces still reads
        // back as one argument.
        OutResolved += TEXT(" ") + RZ_Console::QuoteArgument(Raw);
    }
    return true;
}

// Line must not be the same string as OutResolved, which is emptied before Line is read. After a
// failure OutResolved may hold the typed line or a half-built one, so use it only when the result
// is true.
bool ResolveLine(APlayerController* Player, const FString& Line, FString& OutResolved, bool& bOutServer, FString& OutError)
{
    OutResolved.Empty();
    bOutServer = false;
    if (Line.Len() > RZ_Console::MaxLineLength || Line.Contains(TEXT("\n")) || Line.Contains(TEXT("\r")))
    {
        OutError = TEXT("Enter one command of at most 4096 characters.");
        return false;
    }
    OutResolved = Line;
    const TArray<FRZ_ConsoleToken> Tokens = RZ_Console::Tokenize(Line);
    if (Tokens.IsEmpty())
    {
        OutError = TEXT("Enter a command.");
        return false;
    }
    const FString& Name = Tokens[0].Text;
    if (!Tokens[0].bClosed)
    {
        OutError = TEXT("Close the quoted command name before executing.");
        return false;
    }
    // The gate comes before the lookup and judges the name as typed, because cheat rules can
    // belong to one alias and not to its target.
    if (!PassesCheatGate(Player, Name))
    {
        OutError = TEXT("Cheats are disabled for this player.");
        return false;
    }
    if (Name.Equals(TEXT("ServerExec"), ESearchCase::IgnoreCase))
    {
        if (Tokens.Num() == 1)
        {
            OutError = Name + TEXT(" requires a command.");
            return false;
        }
        // Resolves the remainder from its raw text, keeping its quotes. The prefix is dropped from
        // the result, so "ServerExec ServerExec Foo" resolves as Foo does, and the flag set
        // afterwards overrides whatever route Foo has.
        if (!RZConsole_Resolve(Player, Line.Mid(Tokens[1].Start), OutResolved, bOutServer, OutError)) return false;
        bOutServer = true;
        return true;
    }

    const FRZ_ConsoleCommandLookup Lookup = RZ_Console::LookupCommand(Player, Name);
    bOutServer = Lookup.bServer;
    IConsoleObject* Object = FindLiveConsoleObject(Lookup.TargetName);
    const URZ_ConsoleCommandBuilder* Declaration = Lookup.Definition.Get();
    // Without an exec class, a handler or a live console object, an alias has nothing to run. A
    // name equal to its own target is let through to the later branches.
    if (Declaration && !Declaration->ExecClass && !Declaration->HandlerClass && !Object &&
        !Name.Equals(Lookup.TargetName, ESearchCase::IgnoreCase))
    {
        OutError = TEXT("The alias target is not registered in this build.");
        return false;
    }
    const FRZ_ConsoleAliasOptions* Options = Declaration ? Declaration->AliasOptions.Find(Name.ToLower()) : nullptr;
    if (Options && Options->Value.IsSet())
    {
        if (Tokens.Num() > 1)
        {
            OutError = Name + TEXT(" accepts no arguments.");
            return false;
        }
        IConsoleVariable* Variable = Object ? Object->AsVariable() : nullptr;
        if (!Lookup.bVariable || !Variable || !Variable->AsVariableBool())
        {
            OutError = TEXT("A fixed boolean alias requires a boolean console variable.");
            return false;
        }
        // Looks up the declaration's own command name instead of the alias, so the fixed value is
        // checked against the variable's argument. The server flag still comes from the alias
        // lookup above.
        const FRZ_ConsoleCommandLookup Target = RZ_Console::LookupCommand(Player, Declaration->CommandName);
        return RZ_Console::ResolveVariable(Player, Target, Options->Value.GetValue() ? TEXT("true") : TEXT("false"), OutResolved, OutError);
    }
    const FString Rest = Line.Mid(Tokens[0].End);
    // Variables take the untokenized rest, so a value with spaces needs no quotes. This must stay
    // ahead of the closed-quote test, which applies to commands only.
    if (Lookup.bVariable) return RZ_Console::ResolveVariable(Player, Lookup, Rest, OutResolved, OutError);
    if (FindLiveConsoleObject(Name) && !URZ_ConsoleRegistry::Get()->IsRegisteredByRegistry(Name) && Rest.TrimStartAndEnd() == TEXT("?"))
    {
        OutResolved = Lookup.TargetName + TEXT(" ?");
        // A help request is answered on this machine, even when the command itself routes to the
        // server.
        bOutServer = false;
        return true;
    }
    if (Tokens.ContainsByPredicate([](const FRZ_ConsoleToken& Token) { return !Token.bClosed; }))
    {
        OutError = TEXT("Close the quoted argument before executing.");
        return false;
    }
    const bool bValidExec = Lookup.ExecFunction.IsValid();
    // Nothing here can check these arguments, so they pass on exactly as typed. Rest still starts
    // with its separating space, or is empty, so plain joining is enough.
    if (Lookup.bHandlerManaged || (!Declaration && !bValidExec))
    {
        OutResolved = Lookup.TargetName + Rest;
        return true;
    }
    // The receiver is looked for on this machine, so the test is skipped when a client sends the
    // line to the server.
    if (bValidExec && !IsLeftToServer(Player, bOutServer) &&
        !RZ_Console::FindReceiver(Player, Lookup.ExecFunction.Get(), Declaration ? Declaration->ExecClass : nullptr))
    {
        OutError = TEXT("The command has no receiver for this player.");
        return false;
    }
    OutResolved = Declaration && Declaration->ExecClass ? Name : Lookup.TargetName;
    return ResolveArguments(Player, Line, Tokens, Lookup, OutResolved, OutError);
}
}

namespace RZ_Console
{
// Start and End are offsets into the raw line, with End exclusive and quotes counted, so callers
// can cut the original text. For the line Say "a b" the second token has the text a b, Start 4 and
// End 9. An empty pair of quotes still yields a token.
TArray<FRZ_ConsoleToken> Tokenize(const FString& Line)
{
    TArray<FRZ_ConsoleToken> Tokens;
    const int32 Length = Line.Len();
    int32 Index = 0;
    while (Index < Length)
    {
        if (IsSpace(Line[Index]))
        {
            ++Index;
            continue;
        }
        FRZ_ConsoleToken Token;
        Token.Start = Index;
        bool bQuoted = false;
        for (; Index < Length && (bQuoted || !IsSpace(Line[Index])); ++Index)
        {
            const TCHAR Char = Line[Index];
            // A quote toggles the mode anywhere in a word, so a"b c"d is the single word ab cd.
            if (Char == TEXT('"')) bQuoted = !bQuoted;
            else if (bQuoted && Char == TEXT('\\') && Index + 1 < Length && (Line[Index + 1] == TEXT('"') || Line[Index + 1] == TEXT('\\')))
            {
                // Skips the backslash and keeps the character after it. Other backslashes stay
                // literal, as do those outside quotes, so "C:\dir" is unchanged.
                Token.Text.AppendChar(Line[++Index]);
            }
            else Token.Text.AppendChar(Char);
        }
        Token.End = Index;
        Token.bClosed = !bQuoted;
        Tokens.Add(MoveTemp(Token));
    }
    return Tokens;
}

TArray<FString> TokenizeWords(const FString& Line)
{
    TArray<FString> Words;
    for (FRZ_ConsoleToken& Token : Tokenize(Line)) Words.Add(MoveTemp(Token.Text));
    return Words;
}

FString NormalizeVariableValue(const FString& Text)
{
    FString Value = Text.TrimStartAndEnd();
    // A lone quote both starts and ends with a quote; returning early keeps it from being cut with
    // a negative length.
    if (Value.Len() <= 1) return Value;
    if (Value.StartsWith(TEXT("\"")) && Value.EndsWith(TEXT("\""))) Value = Value.Mid(1, Value.Len() - 2);
    // Runs after the quotes are removed, so "=5" in quotes becomes 5. Only one equals sign goes:
    // ==5 becomes =5.
    if (Value.StartsWith(TEXT("="))) Value.RightChopInline(1);
    return Value;
}

// Returns the first match in the order of GetCommandReceivers, or null. The function is searched
// again by name on the receiver's own class, so an override is found, but it must still carry the
// exec flag.
UObject* FindReceiver(APlayerController* Player, const UFunction* ExecFunction, const UClass* DeclaredClass)
{
    if (!ExecFunction) return nullptr;
    const UClass* Wanted = DeclaredClass ? DeclaredClass : ExecFunction->GetOwnerClass();
    const FName Name = ExecFunction->GetFName();
    for (UObject* Receiver : GetCommandReceivers(Player))
    {
        if (!Receiver || !IsValid(Receiver) || (Wanted && !Receiver->IsA(Wanted))) continue;
        const UFunction* Function = Receiver->GetClass()->FindFunctionByName(Name);
        if (Function && Function->HasAnyFunctionFlags(FUNC_Exec)) return Receiver;
    }
    return nullptr;
}

bool ResolveVariable(APlayerController* Player, const FRZ_ConsoleCommandLookup& Lookup, const FString& Rest, FString& OutResolved, FString& OutError)
{
    IConsoleObject* Object = FindLiveConsoleObject(Lookup.TargetName);
    if (!Object)
    {
        OutError = TEXT("The console variable is no longer registered.");
        return false;
    }
    const FString Typed = Rest.TrimStartAndEnd();
    const FRZ_ConsoleArgumentSpec* Spec = Lookup.Arguments.IsEmpty() ? nullptr : &Lookup.Arguments[0];
    const URZ_ConsoleArgumentBuilder* Builder = Spec ? Spec->Builder.Get() : nullptr;
    FString Value;
    if (!Typed.IsEmpty()) Value = NormalizeVariableValue(Typed);
    else if (Builder && Builder->DefaultValue.IsSet()) Value = Builder->DefaultValue.GetValue();
    else
    {
        // No value and no declared default: the bare name is a query, so it is answered before the
        // read-only test, as is the question mark below.
        OutResolved = Lookup.TargetName;
        return true;
    }
    if (Value == TEXT("?"))
    {
        OutResolved = Lookup.TargetName + TEXT(" ?");
        return true;
    }
    if (Object->TestFlags(ECVF_ReadOnly))
    {
        OutError = TEXT("Read-only console variable.");
        return false;
    }
    FString Converted = Value;
    if (Spec && !ValidateArgument(*Spec, FRZ_ConsoleValueContext{Player, Value}, Converted, OutError, true)) return false;
    // If validation changed nothing but case, the user's own spelling is kept. A default value
    // never takes this path, because nothing was typed.
    if (!Typed.IsEmpty() && Converted.Equals(Value, ESearchCase::IgnoreCase))
    {
        OutResolved = Lookup.TargetName + TEXT(" ") + Typed;
        return true;
    }
    // A leading equals sign is doubled because NormalizeVariableValue strips one: =abc is written
    // as "==abc" and reads back as =abc.
    OutResolved = Lookup.TargetName + TEXT(" \"") + (Converted.StartsWith(TEXT("=")) ? TEXT("=") : TEXT("")) + Converted + TEXT("\"");
    return true;
}

// The first word other than ServerExec decides, so a forwarded command is judged like a direct
// one. A line with no such word is not sensitive.
bool IsSensitiveLine(APlayerController* Player, const FString& Line)
{
    const TArray<FRZ_ConsoleToken> Tokens = Tokenize(Line);
    for (const FRZ_ConsoleToken& Token : Tokens)
    {
        if (Token.Text.Equals(TEXT("ServerExec"), ESearchCase::IgnoreCase)) continue;
        const URZ_ConsoleCommandBuilder* Declaration = LookupCommand(Player, Token.Text).Definition.Get();
        return Declaration && Declaration->bSensitive;
    }
    return false;
}

// ArgumentIndex counts from 0 without the command, while Words has the command at 0, hence the + 1
// below. An index outside the declared arguments yields a context with only the player data filled
// in.
FRZ_ConsoleValueContext BuildValueContext(APlayerController* Player, const FRZ_ConsoleCommandLookup& Lookup, const TArray<FRZ_ConsoleToken>& Words,
                                          int32 ArgumentIndex)
{
    FRZ_ConsoleValueContext Context;
    Context.Player = Player;
    // An ability-system command completes for the world's first player, on the server after "-server".
    const URZ_ConsoleCommandBuilder* Declaration = Lookup.Definition.Get();
    if (Declaration && Declaration->bAbilitySystemAlias)
    {
        const UWorld* World = Player ? Player->GetWorld() : nullptr;
        Context.Player = World ? World->GetFirstPlayerController() : nullptr;
        Context.bRemoteValues = Words.ContainsByPredicate([](const FRZ_ConsoleToken& Word) { return Word.Text.Equals(TEXT("-server"), ESearchCase::IgnoreCase); });
    }
    if (!Lookup.Arguments.IsValidIndex(ArgumentIndex)) return Context;
    if (Words.IsValidIndex(ArgumentIndex + 1)) Context.Input = Words[ArgumentIndex + 1].Text;
    // The class an exec function's object or class parameter takes.
    if (const UFunction* Function = Lookup.ExecFunction.Get())
    {
        int32 Position = 0;
        for (TFieldIterator<FProperty> It(Function); It; ++It)
        {
            if (!It->HasAnyPropertyFlags(CPF_Parm) || It->HasAnyPropertyFlags(CPF_ReturnParm)) continue;
            if (Position++ != ArgumentIndex) continue;
            // The class property must be tested first: it is also an object property, and the
            // second branch would then give the type of the property itself instead of the class
            // it is limited to.
            if (const FClassProperty* Class = CastField<FClassProperty>(*It)) Context.ParameterClass = Class->MetaClass;
            else if (const FObjectPropertyBase* Object = CastField<FObjectPropertyBase>(*It)) Context.ParameterClass = Object->PropertyClass;
            break;
        }
    }
    const URZ_ConsoleArgumentBuilder* Builder = Lookup.Arguments[ArgumentIndex].Builder.Get();
    if (!Builder || Builder->Dependency.IsNone()) return Context;
    for (int32 Earlier = 0; Earlier < ArgumentIndex; ++Earlier)
    {
        const FRZ_ConsoleArgumentSpec& Spec = Lookup.Arguments[Earlier];
        if (FName(*Spec.Name) != Builder->Dependency) continue;
        // Only arguments to the left are searched. During resolving, these words already hold
        // converted values; a word not typed falls back to its declared default.
        if (Words.IsValidIndex(Earlier + 1)) Context.DependencyValue = Words[Earlier + 1].Text;
        else if (Spec.DefaultValue.IsSet()) Context.DependencyValue = Spec.DefaultValue.GetValue();
        break;
    }
    return Context;
}

FString QuoteArgument(const FString& Value)
{
    const bool bBare = !Value.IsEmpty() && !Value.Contains(TEXT(" ")) && !Value.Contains(TEXT("\t")) && !Value.Contains(TEXT("\""));
    if (bBare) return Value;
    // Backslashes are doubled before quotes are escaped; the other order would double the
    // backslashes just added. The value a "b" becomes "a \"b\"". An empty value becomes a pair of
    // quotes, so it keeps its place in the line.
    return TEXT("\"") + Value.Replace(TEXT("\\"), TEXT("\\\\")).Replace(TEXT("\""), TEXT("\\\"")) + TEXT("\"");
}
}

bool RZConsole_Resolve(APlayerController* Player, const FString& Line, FString& OutResolved, bool& bOutServer, FString& OutError)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("RZConsole_Resolve");
    // Tested before the guard exists, so a refused call leaves the counter as it was, and the
    // output line and server flag too.
    if (GResolveDepth >= MaxResolveDepth)
    {
        OutError = TEXT("Too many nested forwarding commands.");
        return false;
    }
    const FDepthGuard Depth;
    return ResolveLine(Player, Line, OutResolved, bOutServer, OutError);
}
