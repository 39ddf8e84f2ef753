/*
 * Gathers console command declarations from classes, checks them, and makes the accepted ones
 * available by name, by exec function and in the engine console. Get builds the shared registry on
 * first use: value providers, declarations, validation, the name index, then engine registration.
 * PublicNames and ExecDefinitions store positions in Commands, so entries of that array must not
 * move while the indexes are in use. One declaration error empties the indexes and marks every
 * command invalid. A typed line comes in through RunFromEngineConsole, a line from game code
 * through Execute.
 */
#include "RZ_ConsoleRegistry.h"

#include "RZDeveloperConsoleLog.h"

#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "Misc/OutputDevice.h"
#include "RZ_ConsoleArgumentBuilder.h"
#include "RZ_ConsoleCatalogue.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsoleLifecycle.h"
#include "RZ_ConsoleResolution.h"
#include "RZ_ConsoleStateBuilder.h"
#include "RZ_ConsoleTransport.h"
#include "UObject/GCObject.h"

#include <memory>
#include "UObject/Package.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UnrealType.h"

#include <cmath>

IMPLEMENT_CLASS(URZ_ConsoleRegistry)
    .Function("Get", &ThisClass::Get, FUNC_Static | FUNC_BlueprintCallable)
    .Function("Execute", &ThisClass::Execute, FUNC_Static | FUNC_BlueprintCallable, {"Player", "Line"})
    .Function("DescribeConsole", &ThisClass::DescribeConsole, FUNC_BlueprintCallable, {"Command"})
    .Function("SuggestConsole", &ThisClass::SuggestConsole, FUNC_BlueprintCallable, {"Command"})
    .Function("AbilitySystemAlias", &ThisClass::AbilitySystemAlias, FUNC_BlueprintCallable, {"Command", "Class", "Function"})
    .Function("ExecByName", &ThisClass::ExecByName, FUNC_BlueprintCallable, {"Class", "Function"})
    .Function("GetValueTypes", &ThisClass::GetValueTypes, FUNC_BlueprintCallable | FUNC_Const)
    .Function("ValueType", &ThisClass::ValueType, FUNC_BlueprintCallable | FUNC_Const, {"TypeId"});

namespace
{
// A plain pointer that does not keep the object alive; Get and Install add the registry to the
// root set for that, and BeginDestroy clears the pointer.
URZ_ConsoleRegistry* GConsoleRegistry = nullptr;

// Not empty; letters, digits, hyphens, full stops and underscores only.
bool IsValidConsoleName(const FString& Name)
{
    if (Name.IsEmpty()) return false;
    for (const TCHAR Char : Name)
    {
        const bool bLetterOrDigit = (Char >= 'a' && Char <= 'z') || (Char >= 'A' && Char <= 'Z') || (Char >= '0' && Char <= '9');
        if (!bLetterOrDigit && Char != '-' && Char != '.' && Char != '_') return false;
    }
    return true;
}

// Fatal is lowered to Error because the engine treats Fatal verbosity as a reason to stop the
// process, which a command's output must not do.
ELogVerbosity::Type VerbosityOf(ERZ_ConsoleOutputLevel Level)
{
    switch (Level)
    {
    case ERZ_ConsoleOutputLevel::Fatal:
    case ERZ_ConsoleOutputLevel::Error: return ELogVerbosity::Error;
    case ERZ_ConsoleOutputLevel::Warning: return ELogVerbosity::Warning;
    case ERZ_ConsoleOutputLevel::Display: return ELogVerbosity::Display;
    case ERZ_ConsoleOutputLevel::Verbose: return ELogVerbosity::Verbose;
    case ERZ_ConsoleOutputLevel::VeryVerbose: return ELogVerbosity::VeryVerbose;
    default: return ELogVerbosity::Log;
    }
}

// A run's output on an engine console's device: each line at its message's level.
void WriteOutput(FOutputDevice& Output, const TArray<FRZ_ConsoleOutputMessage>& Messages)
{
    for (const FRZ_ConsoleOutputMessage& Message : Messages)
    {
        FString Rest = Message.Text;
        // An empty line is kept and a closing line break adds none: "a\n\nb\n" is written as "a",
        // "" and "b". Min covers a last piece without a break, where Break + 1 would be one past
        // the length.
        while (!Rest.IsEmpty())
        {
            int32 Break = INDEX_NONE;
            if (!Rest.FindChar(TEXT('\n'), Break)) Break = Rest.Len();
            Output.Log(VerbosityOf(Message.Level), Rest.Left(Break));
            Rest.RightChopInline(FMath::Min(Break + 1, Rest.Len()));
        }
    }
}

bool IsDeclaringBase(const UClass* Class)
{
    return Class == URZ_ConsoleCheat::StaticClass() || Class == URZ_ConsoleDefinitions::StaticClass() ||
           Class == URZ_ConsoleValueProvider::StaticClass();
}

// Every concrete class that declares commands or offers values, by path name (ignoring case).
TArray<UClass*> GatherDeclaringClasses()
{
    TArray<UClass*> Classes;
    for (UClass* Base : {URZ_ConsoleValueProvider::StaticClass(), URZ_ConsoleCheat::StaticClass(), URZ_ConsoleDefinitions::StaticClass()})
    {
        TArray<UClass*> Derived;
        GetDerivedClasses(Base, Derived, true);
        for (UClass* Class : Derived)
        {
            if (!Class || Class->HasAnyClassFlags(CLASS_Abstract | CLASS_Deprecated) || !IsValid(Class)) continue;
            Classes.AddUnique(Class);
        }
    }
    // GetDerivedClasses promises no order. Sorting fixes the order in which providers and
    // declarations are taken, so the same classes give the same messages on each run.
    Classes.Sort([](const UClass& A, const UClass& B) { return A.GetPathName().Compare(B.GetPathName(), ESearchCase::IgnoreCase) < 0; });
    return Classes;
}

// Runs a line typed in the engine console (or given with -exec) for the world's local player.
void RunFromEngineConsole(const FString& Name, const TArray<FString>& Args, UWorld* World, FOutputDevice& Output)
{
    // The world's own player: on a host the local one, not a joined client's controller.
    APlayerController* Player = RZ_Console::FindLocalPlayer(World);
    if (!Player)
    {
        Output.Logf(ELogVerbosity::Error, TEXT("No player to run %s for."), *Name);
        return;
    }
    // The engine has already split the line, so it is put together again with each argument
    // quoted; otherwise an argument holding a space would be split in two.
    FString Line = Name;
    for (const FString& Arg : Args) Line += TEXT(" ") + RZ_Console::QuoteArgument(Arg);
    // The server's answer to a client may come frames later, when the caller's output device is gone:
    // late answers go to the log (the transport logs their lines already).
    const auto bRunning = std::make_shared<bool>(true);
    // Output is captured by reference and may be used only until this function returns. A callback
    // made during Execute finds bRunning true and writes to it; after that the flag is false and
    // Output must not be touched. The lambda holds its own copy of the shared pointer, so the flag
    // outlives this call.
    RZ_Console::Execute(Player, Line, [&Output, Name, bRunning](const TArray<FRZ_ConsoleOutputMessage>& Messages, const FString& State) {
        const bool bFailed = State == TEXT("Failed") || State == TEXT("Validation failed") || State == TEXT("Unavailable");
        if (!*bRunning)
        {
            for (const FRZ_ConsoleOutputMessage& Message : Messages) UE_LOG(LogTemp, Display, TEXT("Console [%s]: %s"), *State, *Message.Text.TrimEnd());
            if (bFailed) UE_LOG(LogRZDeveloperConsole, Error, TEXT("%s: %s"), *Name, *State);
            return;
        }
        WriteOutput(Output, Messages);
        if (bFailed) Output.Logf(ELogVerbosity::Error, TEXT("%s: %s"), *Name, *State);
    });
    *bRunning = false;
}
}

// Resolves a line for a player, then picks one of three ways: dispatch inside the running command,
// a new run on this machine, or a request to the server. Failure to resolve the line or to find a
// transport is logged, as there is no return value to carry it.
void URZ_ConsoleRegistry::Execute(APlayerController* Player, const FString& Line)
{
    if (!Player || !IsValid(Player)) return;
    FString Resolved, Error;
    bool bServer = false;
    if (!RZConsole_Resolve(Player, Line, Resolved, bServer, Error))
    {
        UE_LOG(LogRZDeveloperConsole, Warning, TEXT("%s"), *Error);
        return;
    }
    // A server command runs here when this machine has authority over the player. With bServer
    // true on a client without authority the result is false, and the resolved line goes to the
    // server.
    const bool bHere = !bServer || Player->HasAuthority();
    // A nested line must not start a run of its own, so it skips the transport. When
    // DispatchResolved returns false, the line falls through to the player's ConsoleCommand.
    if (bHere && RZ_Console::GetCurrentExecution())
    {
        // Inside a running command: its output joins that command's.
        if (!RZ_Console::DispatchResolved(Player, Resolved)) Player->ConsoleCommand(Resolved, true);
        return;
    }
    URZ_ConsoleTransport* Transport = URZ_ConsoleTransport::ForPlayer(Player);
    if (!Transport)
    {
        UE_LOG(LogRZDeveloperConsole, Warning, TEXT("Console execution transport is unavailable for this player."));
        return;
    }
    if (bHere) RZ_Console::RunResolved(Player, Resolved, nullptr);
    else Transport->SendToServer(Resolved, nullptr);
}

URZ_ConsoleRegistry* URZ_ConsoleRegistry::Get()
{
    if (GConsoleRegistry) return GConsoleRegistry;
    URZ_ConsoleRegistry* Registry = NewObject<URZ_ConsoleRegistry>(GetTransientPackage());
    // Rooted and published before Build, which runs Define functions: a Define that calls Get
    // receives this half-built registry instead of starting a second build.
    Registry->AddToRoot();
    GConsoleRegistry = Registry;
    FRZ_ConsoleValidationTiming::EnterPhase(1);
    const TArray<UClass*> Classes = GatherDeclaringClasses();
    Registry->Build(Classes);
    FRZ_ConsoleValidationTiming::EnterPhase(7);
    Registry->RegisterEngineCommands();
    return GConsoleRegistry;
}

URZ_ConsoleRegistry* URZ_ConsoleRegistry::GetIfBuilt()
{
    return GConsoleRegistry;
}

void URZ_ConsoleRegistry::InterruptExecutions(UWorld* World)
{
    // Works on a copy, so the loop stays valid if ending an execution changes ActiveExecutions.
    const TArray<TObjectPtr<URZ_ConsoleExecution>> Executions = ActiveExecutions;
    for (URZ_ConsoleExecution* Execution : Executions)
    {
        // A null World matches executions of every world. Finished ones are skipped so that they
        // are not failed and completed a second time.
        if (!Execution || Execution->IsFinished() || (World && Execution->GetWorld() != World)) continue;
        Execution->Fail(TEXT("Command interrupted: world or script session ended."));
        Execution->Complete();
    }
}

void URZ_ConsoleRegistry::Reset()
{
    if (!GConsoleRegistry) return;
    URZ_ConsoleRegistry* Registry = GConsoleRegistry;
    // The pointer is cleared before the teardown, so from here on GetIfBuilt gives null and the
    // next Get builds afresh. Leaving the root set lets the garbage collector take the old object.
    GConsoleRegistry = nullptr;
    Registry->UnregisterEngineCommands();
    Registry->RemoveFromRoot();
}

// Gives a registry that is neither rooted nor current and has no engine commands. The caller has
// to hold a reference or pass it to Install before garbage collection runs.
URZ_ConsoleRegistry* URZ_ConsoleRegistry::BuildFrom(const TArray<UClass*>& Classes)
{
    URZ_ConsoleRegistry* Registry = NewObject<URZ_ConsoleRegistry>(GetTransientPackage());
    Registry->Build(Classes);
    return Registry;
}

URZ_ConsoleRegistry* URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry* Registry)
{
    if (!Registry || Registry == GConsoleRegistry) return GConsoleRegistry;
    // The old registry must release its engine console names first. Otherwise
    // RegisterEngineCommands would find them taken, and that error would disable the whole new
    // registry.
    Reset();
    Registry->AddToRoot();
    GConsoleRegistry = Registry;
    Registry->RegisterEngineCommands();
    return Registry;
}

// Returns the one description of an engine command or variable, made on first request. Several
// definition classes can thus add to the same builder, whose DefinitionClass stays that of the
// first. Cheats and exec declarations are passed over even if the names match.
URZ_ConsoleCommandBuilder* URZ_ConsoleRegistry::DescribeConsole(const FString& Command)
{
    for (URZ_ConsoleCommandBuilder* Existing : Commands)
    {
        if (Existing && !Existing->ExecClass && !Existing->HandlerClass && Existing->TargetName.Equals(Command, ESearchCase::IgnoreCase)) return Existing;
    }
    URZ_ConsoleCommandBuilder* Builder = NewObject<URZ_ConsoleCommandBuilder>(this);
    Builder->CommandName = Builder->TargetName = Command;
    Builder->DefinitionClass = DefiningClass;
    Builder->Route = ERZ_ConsoleRoute::HandlerManaged;
    Commands.Add(Builder);
    return Builder;
}

URZ_ConsoleCommandBuilder* URZ_ConsoleRegistry::SuggestConsole(const FString& Command)
{
    URZ_ConsoleCommandBuilder* Builder = DescribeConsole(Command);
    // This also turns an existing description of the same target into a completion-only one, since
    // DescribeConsole hands back the shared builder.
    Builder->bCompletionOnly = true;
    return Builder;
}

URZ_ConsoleCommandBuilder* URZ_ConsoleRegistry::AbilitySystemAlias(const FString& Command, UClass* Class, FName Function)
{
    URZ_ConsoleCommandBuilder* Builder = SuggestConsole(Command);
    Builder->SuggestionClass = Class;
    Builder->SuggestionFunction = Function;
    Builder->bAbilitySystemAlias = true;
    return Builder;
}

void URZ_ConsoleRegistry::BeginDestroy()
{
    UnregisterEngineCommands();
    if (GConsoleRegistry == this) GConsoleRegistry = nullptr;
    Super::BeginDestroy();
}

// Reports the object arrays to the garbage collector by hand, as the reflection table above lists
// functions but no properties. An array left out here could have its entries collected while they
// are still in use.
void URZ_ConsoleRegistry::AddReferencedObjects(UObject* This, FReferenceCollector& Collector)
{
    URZ_ConsoleRegistry* Registry = static_cast<URZ_ConsoleRegistry*>(This);
    for (TObjectPtr<URZ_ConsoleCommandBuilder>& Command : Registry->Commands) Collector.AddReferencedObject(Command);
    for (TObjectPtr<URZ_ConsoleValueProvider>& Provider : Registry->Providers) Collector.AddReferencedObject(Provider);
    for (TObjectPtr<URZ_ConsoleExecution>& Execution : Registry->ActiveExecutions) Collector.AddReferencedObject(Execution);
    Super::AddReferencedObjects(This, Collector);
}

void URZ_ConsoleRegistry::AddError(const FString& Text)
{
    // Repeated texts are dropped, ignoring case. DisableOnErrors and RegisterEngineCommands act on
    // Errors being non-empty, so one text added here is enough to disable the registry.
    if (Errors.ContainsByPredicate([&](const FString& Existing) { return Existing.Equals(Text, ESearchCase::IgnoreCase); })) return;
    Errors.Add(Text);
    UE_LOG(LogRZDeveloperConsole, Error, TEXT("Console declaration: %s"), *Text);
}

void URZ_ConsoleRegistry::DeclarationError(URZ_ConsoleCommandBuilder* Command, const FString& Message)
{
    Command->bInvalid = true;
    const UClass* Definition = Command->DefinitionClass;
    AddError(FString::Printf(TEXT("%s [%s]: %s"), *Command->CommandName, Definition ? *Definition->GetPathName() : TEXT("None"), *Message));
}

// Returns one builder per class and function pair, so definitions can extend each other's entry.
// The same function named through a subclass is a different pair here; ValidateCommand finds that
// case by comparing the resolved UFunction.
URZ_ConsoleCommandBuilder* URZ_ConsoleRegistry::ExecByName(UClass* Class, FName Function)
{
    for (URZ_ConsoleCommandBuilder* Command : Commands)
    {
        if (Command && Command->ExecClass == Class && Command->ExecFunction == Function) return Command;
    }
    URZ_ConsoleCommandBuilder* Command = NewObject<URZ_ConsoleCommandBuilder>(this);
    Command->ExecClass = Class;
    Command->ExecFunction = Function;
    Command->DefinitionClass = DefiningClass;
    Command->CommandName = Function.ToString();
    Command->TargetName = Command->CommandName;
    Command->bInvalid = !Class || Function.IsNone();
    Commands.Add(Command);
    return Command;
}

// Works in passes whose order matters: providers, since Define functions may ask for them and
// argument checks look them up; then the declarations; then validation; then main keys; then
// public names, which need the full set of keys to find conflicts.
void URZ_ConsoleRegistry::Build(const TArray<UClass*>& Classes)
{
    FRZ_ConsoleValidationTiming::EnterPhase(2);
    // Providers: one instance per class with a type id; a type id is taken once.
    for (UClass* Class : Classes)
    {
        if (!Class || IsDeclaringBase(Class) || !Class->IsChildOf(URZ_ConsoleValueProvider::StaticClass())) continue;
        URZ_ConsoleValueProvider* Provider = NewObject<URZ_ConsoleValueProvider>(this, Class);
        // A provider class without a type id is skipped without an error, but an argument that
        // refers to it later fails in ValidateArgument.
        if (Provider->TypeId.IsNone()) continue;
        // Unset passes. Zero, a negative number, NaN and infinity are refused.
        if (Provider->RefreshSeconds.IsSet() && !(FMath::IsFinite(Provider->RefreshSeconds.GetValue()) && Provider->RefreshSeconds.GetValue() > 0.0f))
        {
            AddError(FString::Printf(TEXT("Value provider %s: RefreshSeconds must be positive and finite, or unset"), *Class->GetPathName()));
            continue;
        }
        const bool bTaken = Providers.ContainsByPredicate([&](const URZ_ConsoleValueProvider* Other) { return Other->TypeId == Provider->TypeId; });
        if (bTaken)
        {
            AddError(FString::Printf(TEXT("Value type %s is registered more than once (%s)"), *Provider->TypeId.ToString(), *Class->GetPathName()));
            continue;
        }
        Providers.Add(Provider);
    }
    // Declarations.
    FRZ_ConsoleValidationTiming::EnterPhase(3);
    for (UClass* Class : Classes)
    {
        if (!Class || IsDeclaringBase(Class)) continue;
        // DescribeConsole and ExecByName read this while Define runs, to record which class made
        // the declaration. It is cleared after each class so that a later call is not credited to
        // the wrong one.
        DefiningClass = Class;
        if (Class->IsChildOf(URZ_ConsoleCheat::StaticClass()))
        {
            // A cheat class is one command, so its builder is made first and handed to Define. A
            // definitions class gets the registry instead and can declare several commands.
            URZ_ConsoleCommandBuilder* Command = NewObject<URZ_ConsoleCommandBuilder>(this);
            Command->DefinitionClass = Class;
            Command->HandlerClass = Class;
            Commands.Add(Command);
            // Through reflection, so that a script class's Define runs.
            ProcessEventWithArgs(CastChecked<URZ_ConsoleCheat>(Class->GetDefaultObject()), TEXT("Define"), Command);
        }
        else if (Class->IsChildOf(URZ_ConsoleDefinitions::StaticClass()))
        {
            ProcessEventWithArgs(CastChecked<URZ_ConsoleDefinitions>(Class->GetDefaultObject()), TEXT("Define"), this);
        }
        DefiningClass = nullptr;
    }
    FRZ_ConsoleValidationTiming::EnterPhase(5);
    for (int32 Index = 0; Index < Commands.Num(); ++Index) ValidateCommand(Index);
    FRZ_ConsoleValidationTiming::EnterPhase(6);
    // A declaration that is not an exec function is found by its key: its command name, or the
    // engine name it describes.
    for (int32 Index = 0; Index < Commands.Num(); ++Index)
    {
        URZ_ConsoleCommandBuilder* Command = Commands[Index];
        if (Command->bInvalid || Command->ExecClass) continue;
        const bool bDescribes = !Command->HandlerClass;
        // A description goes by the engine name and a cheat by its command name, both in lower
        // case: a description with target "t.MaxFPS" is stored as "t.maxfps". Taking these keys
        // for all commands first stops an alias from claiming the main name of a command declared
        // later.
        const FString Key = (bDescribes && !Command->TargetName.IsEmpty() ? Command->TargetName : Command->CommandName).ToLower();
        if (PublicNames.Contains(Key)) DeclarationError(Command, TEXT("Duplicate command name"));
        else PublicNames.Add(Key, Index);
    }
    // Names: each public name belongs to one command. (A name may stand in front of an exec function
    // of the same name: the game's managed cheats take over the cheat manager's own that way.)
    for (int32 Index = 0; Index < Commands.Num(); ++Index)
    {
        URZ_ConsoleCommandBuilder* Command = Commands[Index];
        if (Command->bInvalid) continue;
        if (Command->TargetName.IsEmpty()) Command->TargetName = Command->CommandName;
        for (const FString& Name : Command->GetPublicNames())
        {
            const FString Key = Name.ToLower();
            const int32* Owner = PublicNames.Find(Key);
            // The pass above already entered a cheat's own name, so meeting that entry again is no
            // conflict. Any other name found in the index is one, even when its owner is this same
            // command.
            const bool bOwnKey = Owner && *Owner == Index && Key == Command->CommandName.ToLower() && Command->HandlerClass;
            if (!IsValidConsoleName(Name) || (Owner && !bOwnKey))
            {
                DeclarationError(Command, TEXT("Invalid or conflicting public name: ") + Name);
                continue;
            }
            const FRZ_ConsoleAliasOptions* Options = Command->AliasOptions.Find(Key);
            // This is an alias with a fixed value on an engine target. A target the console does
            // not have, or holds as unregistered, is let through; a registered command or a
            // variable that is not boolean is refused.
            if (Options && Options->Value.IsSet() && !Command->HandlerClass && !Command->ExecClass)
            {
                IConsoleObject* Target = IConsoleManager::Get().FindConsoleObject(*Command->TargetName, false);
                IConsoleVariable* Variable = Target && !Target->TestFlags(ECVF_Unregistered) ? Target->AsVariable() : nullptr;
                if (Target && !Target->TestFlags(ECVF_Unregistered) && !(Variable && Variable->AsVariableBool()))
                {
                    DeclarationError(Command, TEXT("Fixed boolean alias requires a boolean CVar: ") + Name);
                }
            }
            if (Options && (Options->Route == ERZ_ConsoleRoute::HandlerManaged || (Options->Value.IsSet() && (Command->HandlerClass || Command->ExecClass))))
            {
                DeclarationError(Command, TEXT("Invalid invocation options for alias: ") + Name);
                continue;
            }
            PublicNames.Add(Key, Index);
        }
    }
    // Names of commands found invalid on the way leave the indexes.
    for (auto It = PublicNames.CreateIterator(); It; ++It)
    {
        if (Commands[It->Value]->bInvalid) It.RemoveCurrent();
    }
    for (auto It = ExecDefinitions.CreateIterator(); It; ++It)
    {
        if (Commands[It->Value]->bInvalid) It.RemoveCurrent();
    }
    // Any error disables every declaration until the next build.
    DisableOnErrors();
}

// Checks each state by kind, taking the first case that applies. A missing ReaderClass is refused
// for every kind, so the later cases can use the class without a null test.
void URZ_ConsoleRegistry::ValidateStates(URZ_ConsoleCommandBuilder* Command)
{
    for (URZ_ConsoleStateBuilder* State : Command->States)
    {
        if (!State->ReaderClass)
        {
            State->bValid = false;
            DeclarationError(Command, TEXT("State requires a declaring definition class"));
        }
        else if (State->Kind == ERZ_ConsoleStateKind::CVar)
        {
            // The variable is the command's target; a CVar state reads it and nothing else. A target the
            // engine console holds (registered) must be a variable; one it does not hold yet may become one.
            IConsoleObject* Target = IConsoleManager::Get().FindConsoleObject(*Command->TargetName, false);
            const bool bTargetNotAVariable = Target && !Target->TestFlags(ECVF_Unregistered) && !Target->AsVariable();
            if (!State->Reader.IsNone() || State->ActorClass || bTargetNotAVariable)
            {
                State->bValid = false;
                DeclarationError(Command, TEXT("CVar state requires a variable target and no custom reader or actor class"));
            }
        }
        else if (State->Id.IsNone() || !State->ReaderClass->FindFunctionByName(State->Reader) ||
                 (State->NativeReaderClass && !State->ReaderClass->IsChildOf(State->NativeReaderClass)))
        {
            State->bValid = false;
            DeclarationError(Command, FString::Printf(TEXT("State %s, reader %s: requires an ID and a reader function"), *State->Id.ToString(),
                                                      *State->Reader.ToString()));
        }
    }
}

// Checks one argument against the variable or the reflected function behind the command; at most
// one of the two is set. Apart from a missing declaration, a failure does not end the checks, so
// one build can report several problems. Position must be valid in both Arguments and
// ArgumentNames, which ValidateCommand ensures by comparing their counts.
void URZ_ConsoleRegistry::ValidateArgument(URZ_ConsoleCommandBuilder* Command, int32 Position, const UFunction* Function, IConsoleVariable* Variable)
{
    const URZ_ConsoleArgumentBuilder* Argument = Command->Arguments[Position];
    const FString Name = Command->ArgumentNames[Position].ToString();
    auto Fail = [&](const FString& Message) { DeclarationError(Command, TEXT("Argument ") + Name + TEXT(": ") + Message); };
    if (!Argument)
    {
        Fail(TEXT("Missing argument declaration"));
        return;
    }
    const ERZ_ConsoleArgumentKind Kind = Argument->Kind;
    const FProperty* Parameter = nullptr;
    if (Variable)
    {
        if (Command->Arguments.Num() > 1 || !Name.Equals(TEXT("Value"), ESearchCase::IgnoreCase)) Fail(TEXT("A CVar has exactly one parameter named Value"));
        const bool bMismatch = (Kind == ERZ_ConsoleArgumentKind::Integer && !Variable->AsVariableInt()) ||
                               (Kind == ERZ_ConsoleArgumentKind::Number && !Variable->AsVariableFloat()) ||
                               (Kind == ERZ_ConsoleArgumentKind::Boolean && !Variable->AsVariableBool()) ||
                               (Kind == ERZ_ConsoleArgumentKind::String && !Variable->AsVariableString());
        if (bMismatch) Fail(TEXT("Argument type differs from the registered CVar type"));
    }
    else if (Function)
    {
        // The iterator can also visit a function's local variables, so CPF_Parm is tested to leave
        // them out.
        for (TFieldIterator<FProperty> It(Function); It; ++It)
        {
            if (It->GetFName() == Command->ArgumentNames[Position] && It->HasAnyPropertyFlags(CPF_Parm) && !It->HasAnyPropertyFlags(CPF_ReturnParm)) Parameter = *It;
        }
        if (!Parameter) Fail(TEXT("No matching input parameter on handler"));
        const FNumericProperty* Numeric = Parameter ? CastField<FNumericProperty>(Parameter) : nullptr;
        // A byte that carries an enum is an integer property to the engine, so IsEnum is needed to
        // refuse it for Int.
        if (Parameter && Kind == ERZ_ConsoleArgumentKind::Integer && !(Numeric && Numeric->IsInteger() && !Numeric->IsEnum())) Fail(TEXT("Int requires an integer parameter"));
        if (Parameter && Kind == ERZ_ConsoleArgumentKind::Number && !(Numeric && Numeric->IsFloatingPoint())) Fail(TEXT("Float requires a floating-point parameter"));
        if (Parameter && Kind == ERZ_ConsoleArgumentKind::Boolean && !CastField<FBoolProperty>(Parameter)) Fail(TEXT("Bool requires a boolean parameter"));
        if (Parameter && Kind == ERZ_ConsoleArgumentKind::String && !CastField<FStrProperty>(Parameter) && !CastField<FNameProperty>(Parameter))
        {
            Fail(TEXT("String requires a string or name parameter; use Inferred for reflected types"));
        }
    }
    if (Argument->Limits.IsSet())
    {
        const FRZ_ConsoleArgumentRange& Range = Argument->Limits.GetValue();
        // Equal bounds are allowed. The finite test comes first because a comparison with NaN is
        // false and would let it through.
        if (!std::isfinite(Range.Minimum) || !std::isfinite(Range.Maximum) || Range.Maximum < Range.Minimum) Fail(TEXT("Range must be finite and ordered"));
    }
    // With two arguments, position 0 fails this test and position 1 passes, since an omitted
    // earlier argument could not be told from the next one. Completion-only entries are exempt.
    if (Argument->bOptionalOmitted && Position + 1 < Command->Arguments.Num() && !Command->bCompletionOnly) Fail(TEXT("Only the last argument may be omitted"));
    if (Argument->bOptionalOmitted && (Command->HandlerClass || Command->ExecClass)) Fail(TEXT("Reflected parameters require a default instead of OptionalOmitted"));
    // FindProvider succeeds only for a class that Build kept an instance of, so a provider refused
    // there is refused here too. A Custom argument has to name one.
    const bool bBadProvider = (Argument->ValueProvider && !FindProvider(Argument->ValueProvider.Get())) ||
                              (Kind == ERZ_ConsoleArgumentKind::Custom && !Argument->ValueProvider) ||
                              (Argument->ExampleProvider && !FindProvider(Argument->ExampleProvider.Get()));
    if (bBadProvider) Fail(TEXT("Missing or invalid value/example provider"));
    if (Argument->DefaultValue.IsSet() || !Argument->Values.IsEmpty() || !Argument->Choices.IsEmpty())
    {
        // The declared values must pass the same check typed values do.
        FRZ_ConsoleArgumentSpec Spec = Parameter ? RZ_Console::DescribeParameter(*Parameter) : FRZ_ConsoleArgumentSpec();
        Spec.Builder = const_cast<URZ_ConsoleArgumentBuilder*>(Argument);
        Spec.Name = Name;
        // Only an Inferred argument takes its numeric flag from the parameter; the others follow
        // the declared kind.
        Spec.bNumeric = Kind == ERZ_ConsoleArgumentKind::Integer || Kind == ERZ_ConsoleArgumentKind::Number || (Kind == ERZ_ConsoleArgumentKind::Inferred && Spec.bNumeric);
        if (Variable && Spec.TypeName.IsEmpty()) Spec.TypeName = Variable->AsVariableBool() ? TEXT("bool") : Variable->AsVariableInt() ? TEXT("int32") : Variable->AsVariableFloat() ? TEXT("float") : TEXT("FString");
        if (Spec.TypeName.IsEmpty()) Spec.TypeName = Kind == ERZ_ConsoleArgumentKind::Integer ? TEXT("int32") : TEXT("double");
        TArray<FString> Declared = Argument->Choices;
        for (const FRZ_ConsoleOption& Option : Argument->Values)
        {
            if (!Declared.ContainsByPredicate([&](const FString& Known) { return Known.Equals(Option.Value, ESearchCase::IgnoreCase); })) Declared.Add(Option.Value);
        }
        if (Argument->DefaultValue.IsSet()) Declared.Add(Argument->DefaultValue.GetValue());
        for (const FString& Value : Declared)
        {
            // The check works on a copy, so the error can quote the value as it was declared.
            FString Converted = Value;
            FString Why;
            if (!RZ_Console::ValidateArgument(Spec, FRZ_ConsoleValueContext(), Converted, Why, true)) DeclarationError(Command, Why + TEXT(" (value: ") + Value + TEXT(")"));
        }
    }
    if (!Argument->Dependency.IsNone())
    {
        bool bEarlier = false;
        // For arguments (Type, Item), Item at position 1 may depend on Type. At position 0 the
        // loop has nothing to visit, so a dependency there fails, as does one that names the
        // argument itself.
        for (int32 Earlier = 0; Earlier < Position; ++Earlier) bEarlier |= Command->ArgumentNames[Earlier] == Argument->Dependency;
        if (!bEarlier) Fail(TEXT("Dependency must name an earlier argument"));
    }
}

// Requires a managed handler to take the execution context first and then only declared inputs of
// simple types. A handler taking the context and an int32 Count passes if Count is declared; with
// the two swapped, the context is at position 1 and is refused. A declared argument the handler
// lacks is found by ValidateArgument.
void URZ_ConsoleRegistry::ValidateHandlerSignature(URZ_ConsoleCommandBuilder* Command, const UFunction& Function)
{
    int32 Contexts = 0;
    int32 Position = 0;
    for (TFieldIterator<FProperty> It(&Function); It; ++It, ++Position)
    {
        const FProperty* Parameter = *It;
        if (!Parameter->HasAnyPropertyFlags(CPF_Parm)) continue;
        const FObjectPropertyBase* Object = CastField<FObjectPropertyBase>(Parameter);
        const bool bContext = Object && Object->PropertyClass && Object->PropertyClass->IsChildOf(URZ_ConsoleExecution::StaticClass());
        // A const reference carries both the out and the const flag and still counts as input; a
        // plain reference counts as output.
        const bool bOutput = Parameter->HasAnyPropertyFlags(CPF_ReturnParm) ||
                             (Parameter->HasAnyPropertyFlags(CPF_OutParm) && !Parameter->HasAnyPropertyFlags(CPF_ConstParm));
        if (bContext)
        {
            ++Contexts;
            const bool bFirstPlainInput = Position == 0 && !bOutput && !Command->ArgumentNames.Contains(Parameter->GetFName());
            if (!bFirstPlainInput) DeclarationError(Command, TEXT("Execution context must be the first input parameter and cannot be an authored argument"));
            continue;
        }
        const bool bSupported = CastField<FStrProperty>(Parameter) || CastField<FNameProperty>(Parameter) || CastField<FNumericProperty>(Parameter) ||
                                CastField<FBoolProperty>(Parameter) || CastField<FEnumProperty>(Parameter);
        if (bOutput || !bSupported || !Command->ArgumentNames.Contains(Parameter->GetFName()))
        {
            DeclarationError(Command, TEXT("Unsupported, output, return or undeclared handler parameter: ") + (Parameter->GetName().IsEmpty() ? FString(TEXT("None")) : Parameter->GetName()));
        }
    }
    if (Contexts != 1 || Function.HasAnyFunctionFlags(FUNC_Static)) DeclarationError(Command, TEXT("Handler must be an instance method with exactly one execution context"));
}

// Runs the checks on one command and, if none fails, enters its exec function in ExecDefinitions.
// The class that is set decides the kind: exec function, cheat handler, or with neither a
// description of an engine object, which may be a variable. Name conflicts are left to Build,
// which compares all commands afterwards.
void URZ_ConsoleRegistry::ValidateCommand(int32 Index)
{
    URZ_ConsoleCommandBuilder* Command = Commands[Index];
    const bool bWasInvalid = Command->bInvalid;
    FRZ_ConsoleValidationTiming::EnterPhase(4);
    ValidateStates(Command);
    FRZ_ConsoleValidationTiming::EnterPhase(5);
    const UFunction* Function = Command->ExecClass      ? Command->ExecClass->FindFunctionByName(Command->ExecFunction)
                                : Command->HandlerClass ? Command->HandlerClass->FindFunctionByName(Command->HandlerFunction)
                                                        : nullptr;
    IConsoleVariable* Variable = nullptr;
    if (!Command->ExecClass && !Command->HandlerClass)
    {
        IConsoleObject* Target = IConsoleManager::Get().FindConsoleObject(*Command->TargetName, false);
        // The console manager can still return an object that was unregistered, so the flag is
        // tested as well.
        Variable = Target && !Target->TestFlags(ECVF_Unregistered) ? Target->AsVariable() : nullptr;
    }
    if (!IsValidConsoleName(Command->CommandName)) DeclarationError(Command, TEXT("Invalid command name"));
    if ((Command->ExecClass || Command->HandlerClass) && !Function)
    {
        DeclarationError(Command, TEXT("Missing reflected function: ") + (Command->ExecClass ? Command->ExecFunction : Command->HandlerFunction).ToString());
    }
    if (Command->ExecClass && Function && !Function->HasAnyFunctionFlags(FUNC_Exec)) DeclarationError(Command, TEXT("Target function is not Exec"));
    if (!Command->HandlerClass && !Command->HandlerFunction.IsNone()) DeclarationError(Command, TEXT("Execute requires a managed cheat class"));
    if (Command->HandlerClass && Command->Route != ERZ_ConsoleRoute::Local && Command->Route != ERZ_ConsoleRoute::Server)
    {
        DeclarationError(Command, TEXT("Managed handlers must explicitly select Local or OnServer"));
    }
    if (Command->SuggestionClass)
    {
        const UFunction* Completion = Command->SuggestionClass->FindFunctionByName(Command->SuggestionFunction);
        if (!Command->bCompletionOnly || !Completion || !Completion->HasAnyFunctionFlags(FUNC_Exec))
        {
            DeclarationError(Command, TEXT("Completion signature must reference an Exec function"));
        }
    }
    if (Command->bAbilitySystemAlias && !Command->bCompletionOnly) DeclarationError(Command, TEXT("Ability-system aliases must be completion-only"));
    if (Command->ArgumentNames.Num() != Command->Arguments.Num())
    {
        DeclarationError(Command, TEXT("Argument names and declarations differ in count"));
    }
    else
    {
        for (int32 Position = 0; Position < Command->Arguments.Num(); ++Position) ValidateArgument(Command, Position, Function, Variable);
        // A function inherited by two classes resolves to the same UFunction, so this finds a
        // second declaration that ExecByName took for a different pair.
        if (Command->ExecClass && Function && ExecDefinitions.Contains(Function)) DeclarationError(Command, TEXT("Duplicate Exec definition"));
        if (Command->HandlerClass && Function) ValidateHandlerSignature(Command, *Function);
    }
    // ExecByName with a null class sets bInvalid without an error. Such a command has neither an
    // exec nor a handler class and can pass the checks above as a description, so this step is
    // what puts it in Errors.
    if (Command->bInvalid || bWasInvalid)
    {
        DeclarationError(Command, TEXT("Definition rejected"));
        return;
    }
    if (Command->ExecClass && Function) ExecDefinitions.Add(Function, Index);
}

// Tries public names before exec functions, so a cheat named like an exec function wins. After
// DisableOnErrors both steps fail, as the index is empty and every command is invalid.
URZ_ConsoleCommandBuilder* URZ_ConsoleRegistry::FindCommand(const FString& Name) const
{
    if (const int32* Index = PublicNames.Find(Name.ToLower())) return Commands[*Index];
    // An exec function's declaration is typed by the function's own name.
    for (URZ_ConsoleCommandBuilder* Command : Commands)
    {
        if (Command && !Command->bInvalid && Command->ExecClass && Command->CommandName.Equals(Name, ESearchCase::IgnoreCase)) return Command;
    }
    return nullptr;
}

URZ_ConsoleCommandBuilder* URZ_ConsoleRegistry::FindByPublicName(const FString& Name) const
{
    const int32* Index = PublicNames.Find(Name.ToLower());
    URZ_ConsoleCommandBuilder* Command = Index ? Commands[*Index].Get() : nullptr;
    return Command && !Command->bInvalid ? Command : nullptr;
}

URZ_ConsoleCommandBuilder* URZ_ConsoleRegistry::FindByExecFunction(const UFunction* Function) const
{
    const int32* Index = Function ? ExecDefinitions.Find(Function) : nullptr;
    URZ_ConsoleCommandBuilder* Command = Index ? Commands[*Index].Get() : nullptr;
    return Command && !Command->bInvalid ? Command : nullptr;
}

bool URZ_ConsoleRegistry::IsRegisteredByRegistry(const FString& Name) const
{
    return RegisteredConsoleObjects.Contains(Name.ToLower());
}

TArray<TSubclassOf<URZ_ConsoleValueProvider>> URZ_ConsoleRegistry::GetValueTypes() const
{
    TArray<TSubclassOf<URZ_ConsoleValueProvider>> Types;
    for (const URZ_ConsoleValueProvider* Provider : Providers)
    {
        if (Provider) Types.Add(Provider->GetClass());
    }
    return Types;
}

TSubclassOf<URZ_ConsoleValueProvider> URZ_ConsoleRegistry::ValueType(FName TypeId) const
{
    for (const URZ_ConsoleValueProvider* Provider : Providers)
    {
        if (Provider && Provider->TypeId == TypeId) return Provider->GetClass();
    }
    return nullptr;
}

// Compares exact classes, so a subclass of a registered provider is not accepted in its place.
// Null gives null.
URZ_ConsoleValueProvider* URZ_ConsoleRegistry::FindProvider(const UClass* ProviderClass) const
{
    for (URZ_ConsoleValueProvider* Provider : Providers)
    {
        if (Provider && ProviderClass && Provider->GetClass() == ProviderClass) return Provider;
    }
    return nullptr;
}

// Adds the accepted public names to the engine console, all or nothing: one name that cannot be
// registered makes DisableOnErrors remove those already added. A registry with errors registers
// nothing.
void URZ_ConsoleRegistry::RegisterEngineCommands()
{
    if (!Errors.IsEmpty()) return;
    IConsoleManager& Console = IConsoleManager::Get();
    for (URZ_ConsoleCommandBuilder* Command : Commands)
    {
        if (!Command || Command->bInvalid) continue;
        if (!Command->ExecClass && !Command->HandlerClass)
        {
            // A description of an engine object that this build does not have names nothing.
            const IConsoleObject* Target = Console.FindConsoleObject(*Command->TargetName, false);
            if (!Target || Target->TestFlags(ECVF_Unregistered)) continue;
        }
        for (const FString& Name : Command->GetPublicNames())
        {
            if (IConsoleObject* Existing = Console.FindConsoleObject(*Name, false))
            {
                IConsoleObject* const* Own = RegisteredConsoleObjects.Find(Name.ToLower());
                // An object this registry registered before is left alone, so a second call
                // changes nothing for it; anything else holding the name is a conflict.
                if (!Own || *Own != Existing) DeclarationError(Command, TEXT("Console command already registered: ") + Name);
                continue;
            }
            // The delegate holds a copy of the name and no pointer to the registry or builder, so
            // it does not depend on their lifetime; the line is resolved anew each time it is
            // typed.
            IConsoleObject* Object = Console.RegisterConsoleCommand(
                *Name, *Command->HelpText,
                FConsoleCommandWithWorldArgsAndOutputDeviceDelegate::CreateLambda(
                    [Name](const TArray<FString>& Args, UWorld* World, FOutputDevice& Output) { RunFromEngineConsole(Name, Args, World, Output); }),
                ECVF_Cheat);
            if (Object) RegisteredConsoleObjects.Add(Name.ToLower(), Object);
            else DeclarationError(Command, TEXT("Failed to register command: ") + Name);
        }
    }
    DisableOnErrors();
}

// Commands keeps its entries, so builders that definitions still hold stay alive, but with
// bInvalid set and the indexes empty the Find functions for commands return none of them.
void URZ_ConsoleRegistry::DisableOnErrors()
{
    if (Errors.IsEmpty()) return;
    UnregisterEngineCommands();
    PublicNames.Empty();
    ExecDefinitions.Empty();
    for (URZ_ConsoleCommandBuilder* Command : Commands) Command->bInvalid = true;
}

void URZ_ConsoleRegistry::UnregisterEngineCommands()
{
    // The map is emptied before the console manager is called, so IsRegisteredByRegistry already
    // answers false during the calls and a second call has nothing to do. Passing false for the
    // keep-state argument lets the engine delete the objects, after which their pointers must not
    // be used.
    TMap<FString, IConsoleObject*> Registered = MoveTemp(RegisteredConsoleObjects);
    RegisteredConsoleObjects.Empty();
    for (const TPair<FString, IConsoleObject*>& Entry : Registered) IConsoleManager::Get().UnregisterConsoleObject(Entry.Value, false);
}
