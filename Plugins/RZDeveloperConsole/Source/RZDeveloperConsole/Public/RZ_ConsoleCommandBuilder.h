#pragma once

#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "RZ_ConsoleOrigin.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"

class URZ_ConsoleArgumentBuilder;
class URZ_ConsoleStateBuilder;
class URZ_ConsoleValueProvider;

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

// How one alias of a declared command is invoked.
struct FRZ_ConsoleAliasOptions
{
    DECLARE_STRUCT(FRZ_ConsoleAliasOptions)

    ERZ_ConsoleRoute Route = ERZ_ConsoleRoute::Inferred;
    // When set, the alias stands for the command with this fixed boolean argument.
    TOptional<bool> Value;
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
