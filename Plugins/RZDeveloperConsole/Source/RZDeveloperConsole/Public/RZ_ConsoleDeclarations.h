#pragma once

#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"
#include "Engine/DataAsset.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

class AActor;
class APlayerController;
class URZ_ConsoleValueProvider;
class URZ_ConsoleCommandBuilder;
class URZ_ConsoleExecution;
class URZ_ConsoleRegistry;

// Where a declared command runs.
enum class ERZ_ConsoleRoute : uint8
{
    // The console decides (an exec function runs where the engine would run it: here).
    Inferred = 0,
    // On the machine where the line was submitted.
    Local = 1,
    // On the server, for the submitting player; the output comes back to that player.
    Server = 2,
    // The console does not route; the target handles the line itself.
    HandlerManaged = 3,
};
DECLARE_ENUM(ERZ_ConsoleRoute)

// How an argument is parsed and completed.
enum class ERZ_ConsoleArgumentKind : uint8
{
    Inferred = 0,
    String = 1,
    Integer = 2,
    Number = 3,
    Boolean = 4,
    // Values come from a value provider, which also accepts or refuses a typed value.
    Custom = 5,
};

// Whether a console name or state belongs to the project or to the engine.
enum class ERZ_ConsoleOrigin : uint8
{
    Unreal = 0,
    Project = 1,
};
DECLARE_ENUM(ERZ_ConsoleOrigin)

// Groups of the console's state summary.
enum class ERZ_ConsoleStateCategory : uint8
{
    Gameplay = 0,
    DebugTools = 1,
    Rendering = 2,
    Scalability = 3,
    Audio = 4,
    Networking = 5,
    Other = 6,
};
DECLARE_ENUM(ERZ_ConsoleStateCategory)

// How a state's value is read and compared with its default.
enum class ERZ_ConsoleStateKind : uint8
{
    Boolean = 0,
    Number = 1,
    Text = 2,
    // The state is the value of the command's console variable.
    CVar = 3,
    Unavailable = 4,
};
DECLARE_ENUM(ERZ_ConsoleStateKind)

// Where a state lives; Inherit follows the command's route.
enum class ERZ_ConsoleStateScope : uint8
{
    Inherit = 0,
    Local = 1,
    Server = 2,
};
DECLARE_ENUM(ERZ_ConsoleStateScope)

// A closed numeric range of an argument; valid only when both ends are finite and ordered.
struct FRZ_ConsoleArgumentRange
{
    double Minimum = 0.0;
    double Maximum = 0.0;
};

// How one alias of a declared command is invoked.
struct FRZ_ConsoleAliasOptions
{
    ERZ_ConsoleRoute Route = ERZ_ConsoleRoute::Inferred;
    // When set, the alias stands for the command with this fixed boolean argument.
    TOptional<bool> Value;
};

// The state of a looked-up value.
enum class ERZ_ConsoleValueStatus : uint8
{
    Resolved = 0,
    Unknown = 1,
    Missing = 2,
};
DECLARE_ENUM(ERZ_ConsoleValueStatus)

// One value that a provider, a declared choice or an example offers for an argument.
struct FRZ_ConsoleOption
{
    DECLARE_STRUCT(FRZ_ConsoleOption)

    FString Value;
    // Shown for the option; the value when the declaration gave no label.
    FString Label;
    // Shown beside the label (for save slots: the file's time stamp).
    FString Detail;
    // A picture for the option (a texture or a material).
    TSoftObjectPtr<UObject> Icon;
    // The provider class that made the option.
    TSubclassOf<URZ_ConsoleValueProvider> Provider;
    // The option's identity (for an asset: its primary asset id).
    FName Identity;
    // The asset the option stands for.
    FSoftObjectPath AssetPath;
    // Whether the value resolves (an asset: Missing when its path names no package).
    ERZ_ConsoleValueStatus Resolution = ERZ_ConsoleValueStatus::Unknown;
    // Whether the option's destination exists.
    ERZ_ConsoleValueStatus Destination = ERZ_ConsoleValueStatus::Unknown;
    // Shown with the option (for commands: where they come from and where they run).
    FString Status;
    // Whether the option belongs to the engine or to the game.
    ERZ_ConsoleOrigin Origin = ERZ_ConsoleOrigin::Unreal;
    // The revision of the value context the option was made for.
    int32 ContextRevision = 0;
};

// What a value provider is asked about.
struct FRZ_ConsoleValueContext
{
    DECLARE_STRUCT(FRZ_ConsoleValueContext)

    TWeakObjectPtr<APlayerController> Player;
    // The text typed so far for the argument.
    FString Input;
    // The class the argument's handler parameter requires (a class or object parameter).
    TSubclassOf<UObject> ParameterClass;
    // Values are wanted for the server rather than this machine.
    bool bRemoteValues = false;
    // The value given for the argument this one depends on; unset when there is none.
    TOptional<FString> DependencyValue;
};

// A provider's answer to whether a typed value is acceptable.
struct FRZ_ConsoleValueResult
{
    DECLARE_STRUCT(FRZ_ConsoleValueResult)

    bool bValid = true;
    // The canonical value to use.
    FString Value;
    // The sentence shown when the value is refused.
    FString Error;
};

// Offers the values of one kind of argument and checks typed values. One instance per class lives
// in the registry; a class without a TypeId is never asked.
class URZ_ConsoleValueProvider : public UObject
{
    DECLARE_CLASS(URZ_ConsoleValueProvider, UObject)

public:
    URZ_ConsoleValueProvider() = default;

    // The values offered for the context's player, in display order: a script class's override, else
    // the native body. QueryPlayer is the context's player for the call.
    TArray<FRZ_ConsoleOption> Complete(const FRZ_ConsoleValueContext& Query) const;
    // Whether a typed value is acceptable and its canonical text, the same way.
    FRZ_ConsoleValueResult ResolveValue(const FRZ_ConsoleValueContext& Query, const FString& Value) const;
    // True while answers for the context are still being made (the console asks again shortly).
    virtual bool IsPending(const FRZ_ConsoleValueContext& Query) const { return false; }

    // The native bodies: nothing offered; any value accepted as it is.
    virtual TArray<FRZ_ConsoleOption> Complete_Implementation(const FRZ_ConsoleValueContext& Query) const;
    virtual FRZ_ConsoleValueResult ResolveValue_Implementation(const FRZ_ConsoleValueContext& Query, const FString& Value) const;

    // The world of QueryPlayer while it is valid.
    UWorld* GetWorld() const override;

    // The value type the registry lists the class under; a class without one is never asked.
    FName TypeId;
    // How long an answer of Complete stays valid; unset: until the request, player or pawn changes.
    TOptional<float> RefreshSeconds;
    // Answers depend on the typed text: every change of it asks again.
    bool bFilterByInput = false;
    // The player of the call under way (Complete, ResolveValue).
    mutable TWeakObjectPtr<APlayerController> QueryPlayer;
};

// Options of the asset manager's assets, for providers of asset values.
class URZ_ConsoleAssetValues : public UObject
{
    DECLARE_CLASS(URZ_ConsoleAssetValues, UObject)

public:
    URZ_ConsoleAssetValues() = default;

    // One option per primary asset of the type, in the asset manager's order.
    static TArray<FRZ_ConsoleOption> Enumerate(FPrimaryAssetType Type);
    // The option's asset when it is already in memory (never loads it).
    static UObject* LoadedObject(const FRZ_ConsoleOption& Option);
};

// The declaration of one argument. Builders made by URZ_ConsoleArgs are templates: a command keeps
// its own copy.
class URZ_ConsoleArgumentBuilder : public UObject
{
    DECLARE_CLASS(URZ_ConsoleArgumentBuilder, UObject)

public:
    URZ_ConsoleArgumentBuilder() = default;

    // The value calls below take the value's canonical text (the typed builders convert theirs).
    URZ_ConsoleArgumentBuilder* ChoiceText(const FString& Text, const FString& Label = FString());
    URZ_ConsoleArgumentBuilder* ExampleText(const FString& Text, const FString& Label = FString());
    URZ_ConsoleArgumentBuilder* DefaultText(const FString& Text);
    // The argument may be left out; leaving it out ends the argument list.
    URZ_ConsoleArgumentBuilder* OptionalOmitted();
    URZ_ConsoleArgumentBuilder* DependsOn(FName Argument);
    URZ_ConsoleArgumentBuilder* Examples(TSubclassOf<URZ_ConsoleValueProvider> Provider);
    URZ_ConsoleArgumentBuilder* Range(double Min, double Max);

    // Copies every declared field from another builder.
    void CopyFrom(const URZ_ConsoleArgumentBuilder& Other);

    ERZ_ConsoleArgumentKind Kind = ERZ_ConsoleArgumentKind::String;
    TSubclassOf<URZ_ConsoleValueProvider> ValueProvider;
    TSubclassOf<URZ_ConsoleValueProvider> ExampleProvider;
    // Declared choices (no two equal ignoring case) and the options offered for the argument.
    TArray<FString> Choices;
    TArray<FRZ_ConsoleOption> Values;
    TOptional<FString> DefaultValue;
    bool bOptionalOmitted = false;
    TOptional<FRZ_ConsoleArgumentRange> Limits;
    FName Dependency;
};

class URZ_ConsoleStringArgumentBuilder : public URZ_ConsoleArgumentBuilder
{
    DECLARE_CLASS(URZ_ConsoleStringArgumentBuilder, URZ_ConsoleArgumentBuilder)

public:
    URZ_ConsoleStringArgumentBuilder() { Kind = ERZ_ConsoleArgumentKind::String; }

    URZ_ConsoleStringArgumentBuilder* Choice(const FString& Value, const FString& Label = FString());
    URZ_ConsoleStringArgumentBuilder* Default(const FString& Value);
};

class URZ_ConsoleBoolArgumentBuilder : public URZ_ConsoleArgumentBuilder
{
    DECLARE_CLASS(URZ_ConsoleBoolArgumentBuilder, URZ_ConsoleArgumentBuilder)

public:
    URZ_ConsoleBoolArgumentBuilder() { Kind = ERZ_ConsoleArgumentKind::Boolean; }

    URZ_ConsoleBoolArgumentBuilder* Choice(bool bValue, const FString& Label = FString());
    URZ_ConsoleBoolArgumentBuilder* Default(bool bValue);
};

class URZ_ConsoleIntArgumentBuilder : public URZ_ConsoleArgumentBuilder
{
    DECLARE_CLASS(URZ_ConsoleIntArgumentBuilder, URZ_ConsoleArgumentBuilder)

public:
    URZ_ConsoleIntArgumentBuilder() { Kind = ERZ_ConsoleArgumentKind::Integer; }

    URZ_ConsoleIntArgumentBuilder* Choice(int64 Value, const FString& Label = FString());
    URZ_ConsoleIntArgumentBuilder* Default(int64 Value);
};

class URZ_ConsoleFloatArgumentBuilder : public URZ_ConsoleArgumentBuilder
{
    DECLARE_CLASS(URZ_ConsoleFloatArgumentBuilder, URZ_ConsoleArgumentBuilder)

public:
    URZ_ConsoleFloatArgumentBuilder() { Kind = ERZ_ConsoleArgumentKind::Number; }

    URZ_ConsoleFloatArgumentBuilder* Choice(double Value, const FString& Label = FString());
    URZ_ConsoleFloatArgumentBuilder* Default(double Value);
};

// Factories of argument builders.
class URZ_ConsoleArgs : public UObject
{
    DECLARE_CLASS(URZ_ConsoleArgs, UObject)

public:
    URZ_ConsoleArgs() = default;

    static URZ_ConsoleStringArgumentBuilder* String();
    static URZ_ConsoleBoolArgumentBuilder* Bool();
    static URZ_ConsoleIntArgumentBuilder* Int();
    static URZ_ConsoleFloatArgumentBuilder* Float();
    // A string argument whose type the handler parameter decides.
    static URZ_ConsoleArgumentBuilder* Inferred();
    static URZ_ConsoleArgumentBuilder* Custom(TSubclassOf<URZ_ConsoleValueProvider> Provider);
};

// What a state reader reports.
class URZ_ConsoleStateContext : public UObject
{
    DECLARE_CLASS(URZ_ConsoleStateContext, UObject)

public:
    URZ_ConsoleStateContext() = default;

    void Boolean(bool bValue);
    // Has a value only when finite; the text is the sanitized float text ("1.0").
    void Number(double InValue);
    void Text(const FString& InValue);
    // A default in place of the declared one: the sanitized float text, or none for a value that
    // is not finite.
    void DefaultNumber(double InValue);
    // The reason is kept as the value text; the reported kind stays as it was.
    void Unavailable(const FString& Reason);
    // Forgets what an earlier call reported: no value, kind Unavailable, the given text.
    void Prepare(const FString& Text);

    APlayerController* GetPlayerController() const;
    UWorld* GetWorld() const override;

    TWeakObjectPtr<APlayerController> Player;
    // The actor being counted by an actor-counting state, else none.
    TWeakObjectPtr<AActor> Actor;
    // The value text ("true" / "false" for a boolean state), or the reason when unavailable.
    FString Value;
    // A default the reader reports in place of the declared one.
    TOptional<FString> DefaultValue;
    bool bHasValue = false;
    ERZ_ConsoleStateKind ReportedKind = ERZ_ConsoleStateKind::Unavailable;
    // As bHasValue; bRead is set once the reader reported anything.
    bool bAvailable = false;
    bool bRead = false;
    // The reason when unavailable, else empty.
    FString Detail;
};

// The declaration of one state of the state summary.
class URZ_ConsoleStateBuilder : public UObject
{
    DECLARE_CLASS(URZ_ConsoleStateBuilder, UObject)

public:
    URZ_ConsoleStateBuilder() = default;

    URZ_ConsoleStateBuilder* Label(const FString& Value);
    // The reader: a const function of the declaring class taking the state context.
    URZ_ConsoleStateBuilder* ReadByName(FName Function);
    URZ_ConsoleStateBuilder* Category(ERZ_ConsoleStateCategory Value);
    // The default text the value is compared with.
    URZ_ConsoleStateBuilder* Default(const FString& Value);
    // The state lives on this machine, or on the server (the last call wins).
    URZ_ConsoleStateBuilder* Local();
    URZ_ConsoleStateBuilder* OnServer();
    // CVar states: the variable keeps a stored command argument rather than a live state.
    URZ_ConsoleStateBuilder* StoredArgument();
    // Counts the actors of a class for which the reader reports true.
    URZ_ConsoleStateBuilder* Actors(TSubclassOf<AActor> Class);

    // Runs the reader for a player; the context tells what it read.
    URZ_ConsoleStateContext* Read(APlayerController* Player) const;

    // Copies every declared field from another builder.
    void CopyFrom(const URZ_ConsoleStateBuilder& Other);

    FName Id;
    FString DisplayLabel;
    // The value the state has when nothing changed it; the factories set it.
    TOptional<FString> Baseline;
    ERZ_ConsoleStateKind Kind = ERZ_ConsoleStateKind::Boolean;
    // Unset: Gameplay for reader states, the variable's name decides for CVar states.
    TOptional<ERZ_ConsoleStateCategory> StateCategory;
    // CVar states: the variable holds a stored command argument, not a live state.
    bool bStoredArgument = false;
    FName Reader;
    // The class whose Define declared the state; its default object reads it.
    UClass* ReaderClass = nullptr;
    // When set, the reader class must be this class or derive from it.
    UClass* NativeReaderClass = nullptr;
    ERZ_ConsoleStateScope Scope = ERZ_ConsoleStateScope::Inherit;
    // Cleared by declaration validation; the summary only samples valid states.
    bool bValid = true;
    // When set, the state counts the actors of this class for which the reader says true.
    TSubclassOf<AActor> ActorClass;
};

class URZ_ConsoleState : public UObject
{
    DECLARE_CLASS(URZ_ConsoleState, UObject)

public:
    URZ_ConsoleState() = default;

    // A boolean state whose default is "false".
    static URZ_ConsoleStateBuilder* Boolean(FName Id);
    // A number state whose default is "0".
    static URZ_ConsoleStateBuilder* Number(FName Id);
    // A text state whose default is the empty text.
    static URZ_ConsoleStateBuilder* Text(FName Id);
    // Refines the summary row of the console variable the command targets (no id, no default).
    static URZ_ConsoleStateBuilder* CVar();
};

// The declaration of one command. Every call returns the builder, so calls chain.
class URZ_ConsoleCommandBuilder : public UObject
{
    DECLARE_CLASS(URZ_ConsoleCommandBuilder, UObject)

public:
    URZ_ConsoleCommandBuilder() = default;

    URZ_ConsoleCommandBuilder* Name(const FString& Value);
    URZ_ConsoleCommandBuilder* Alias(const FString& Value, ERZ_ConsoleRoute Routing = ERZ_ConsoleRoute::Inferred);
    // An alias that runs the command with a fixed boolean argument.
    URZ_ConsoleCommandBuilder* AliasBool(const FString& Value, bool bArgument, ERZ_ConsoleRoute Routing = ERZ_ConsoleRoute::Inferred);
    URZ_ConsoleCommandBuilder* Help(const FString& Value);
    URZ_ConsoleCommandBuilder* Arg(FName Argument, URZ_ConsoleArgumentBuilder* Builder);
    URZ_ConsoleCommandBuilder* ArgProvider(FName Argument, TSubclassOf<URZ_ConsoleValueProvider> Provider);
    URZ_ConsoleCommandBuilder* Local();
    URZ_ConsoleCommandBuilder* OnServer();
    URZ_ConsoleCommandBuilder* HandlerManaged();
    // The command's lines carry secrets: its history records are kept in memory only, never written.
    URZ_ConsoleCommandBuilder* Sensitive();
    URZ_ConsoleCommandBuilder* ExecuteByName(FName Function);
    URZ_ConsoleCommandBuilder* State(URZ_ConsoleStateBuilder* Builder);
    // Says whose command this is (the catalogue decides otherwise).
    URZ_ConsoleCommandBuilder* Origin(ERZ_ConsoleOrigin Value);

    // Every name the command is typed by: the command name (unless it only stands for an exec
    // function of the same name), then the aliases.
    TArray<FString> GetPublicNames() const;
    static void AddReferencedObjects(UObject* This, FReferenceCollector& Collector);

    TArray<TObjectPtr<URZ_ConsoleStateBuilder>> States;
    UClass* DefinitionClass = nullptr;
    FString CommandName;
    FString TargetName;
    TArray<FString> Aliases;
    // Lower-case alias -> how it runs.
    TMap<FString, FRZ_ConsoleAliasOptions> AliasOptions;
    FString HelpText;
    // Set for a declaration of an exec function (URZ_ConsoleRegistry::ExecByName).
    UClass* ExecClass = nullptr;
    FName ExecFunction;
    // Set for a managed cheat (a URZ_ConsoleCheat class).
    UClass* HandlerClass = nullptr;
    FName HandlerFunction;
    ERZ_ConsoleRoute Route = ERZ_ConsoleRoute::Inferred;
    // Set when the declaration says whose command this is.
    TOptional<ERZ_ConsoleOrigin> CommandOrigin;
    TArray<FName> ArgumentNames;
    TArray<TObjectPtr<URZ_ConsoleArgumentBuilder>> Arguments;
    bool bInvalid = false;
    bool bHidden = false;
    // The declaration only completes an engine command; it never checks its arguments.
    bool bCompletionOnly = false;
    bool bSensitive = false;
    // The exec function whose arguments complete an ability-system alias.
    UClass* SuggestionClass = nullptr;
    FName SuggestionFunction;
    // An engine command that runs here or, after the word "-server", on the server.
    bool bAbilitySystemAlias = false;
};

// The base of a class that declares one command and implements it (a managed cheat). The handler
// is the reflected function that Define names with ExecuteByName; its first parameter is the
// execution, the others are the declared arguments in order.
class URZ_ConsoleCheat : public UObject
{
    DECLARE_CLASS(URZ_ConsoleCheat, UObject)

public:
    URZ_ConsoleCheat() = default;

    // The builder already names this class as the handler class.
    virtual void Define(URZ_ConsoleCommandBuilder* Command) const {}
    // Outside the registry (a handler inside an execution) the world of the execution.
    UWorld* GetWorld() const override;
};

// The base of a class that declares several commands and states through the registry.
class URZ_ConsoleDefinitions : public UObject
{
    DECLARE_CLASS(URZ_ConsoleDefinitions, UObject)

public:
    URZ_ConsoleDefinitions() = default;

    virtual void Define(URZ_ConsoleRegistry* Registry) const {}
};
