#pragma once

#include "CoreMinimal.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleValueProvider.h"
#include "UObject/Object.h"

class APlayerController;
class IConsoleObject;
class IConsoleVariable;
class UFunction;
class URZ_ConsoleExecution;
class UWorld;

// The one store of everything declared for the developer console: the command declarations, the
// value providers, the deferred executions still running and the declaration errors. Built from
// every loaded URZ_ConsoleCheat, URZ_ConsoleDefinitions and URZ_ConsoleValueProvider class; any
// declaration error disables every declared command.
class URZ_ConsoleRegistry : public UObject
{
    DECLARE_CLASS(URZ_ConsoleRegistry, UObject)

public:
    URZ_ConsoleRegistry() = default;

    // The registry, built on first use; each public name of a valid declaration is then also an
    // engine console command that runs the line for the world's local player.
    static URZ_ConsoleRegistry* Get();
    // The process-wide registry when one is built, else null.
    static URZ_ConsoleRegistry* GetIfBuilt();
    // Drops the registry (and its engine console commands); the next Get builds a new one.
    static void Reset();
    // A registry built from the given classes only, not the process-wide one (no engine commands).
    static URZ_ConsoleRegistry* BuildFrom(const TArray<UClass*>& Classes);
    // Makes a built registry the process-wide one in place of the current one (which is dropped with
    // its engine console commands) and registers its names with the engine console.
    static URZ_ConsoleRegistry* Install(URZ_ConsoleRegistry* Registry);

    // The declaration that describes the engine console command or variable named Command (one per
    // name, shared by every declaring class).
    URZ_ConsoleCommandBuilder* DescribeConsole(const FString& Command);
    // As DescribeConsole, and the declaration only completes the engine command.
    URZ_ConsoleCommandBuilder* SuggestConsole(const FString& Command);
    // As SuggestConsole, for an ability-system command: its arguments are those of the exec function
    // Function of Class, and "-server" sends it to the server.
    URZ_ConsoleCommandBuilder* AbilitySystemAlias(const FString& Command, UClass* Class, FName Function);

    // Runs a line for a player from a script or native code: refused lines are logged as warnings;
    // inside a running command the line runs inline and its output joins that command's; otherwise
    // it runs here (or on the server through the player's transport) with no record of its own.
    static void Execute(APlayerController* Player, const FString& Line);

    // Fails every deferred execution still running (of that world only, when given) with
    // "Command interrupted: world or script session ended.".
    void InterruptExecutions(UWorld* World);

    // The declaration of the exec function Function of Class, created on first use.
    URZ_ConsoleCommandBuilder* ExecByName(UClass* Class, FName Function);

    // The valid declaration typed by Name (ignoring case), or null.
    URZ_ConsoleCommandBuilder* FindCommand(const FString& Name) const;
    // The valid declaration whose public name (command name or alias) is Name, ignoring case.
    URZ_ConsoleCommandBuilder* FindByPublicName(const FString& Name) const;
    // The valid declaration of that exec function.
    URZ_ConsoleCommandBuilder* FindByExecFunction(const UFunction* Function) const;
    // Whether this registry registered that name with the engine console itself.
    bool IsRegisteredByRegistry(const FString& Name) const;
    // The registered provider of that class, or null.
    URZ_ConsoleValueProvider* FindProvider(const UClass* ProviderClass) const;
    // Every registered provider class, in registration order.
    TArray<TSubclassOf<URZ_ConsoleValueProvider>> GetValueTypes() const;
    // The class of the registered provider whose TypeId is TypeId, or none.
    TSubclassOf<URZ_ConsoleValueProvider> ValueType(FName TypeId) const;

    void BeginDestroy() override;
    static void AddReferencedObjects(UObject* This, FReferenceCollector& Collector);

    TArray<TObjectPtr<URZ_ConsoleCommandBuilder>> Commands;
    TArray<TObjectPtr<URZ_ConsoleValueProvider>> Providers;
    // Deferred executions, kept alive until they complete.
    TArray<TObjectPtr<URZ_ConsoleExecution>> ActiveExecutions;
    TArray<FString> Errors;

private:
    void Build(const TArray<UClass*>& Classes);
    void ValidateCommand(int32 Index);
    void ValidateStates(URZ_ConsoleCommandBuilder* Command);
    // One declared argument against the implementing function's parameter or the described variable.
    void ValidateArgument(URZ_ConsoleCommandBuilder* Command, int32 Position, const UFunction* Function, IConsoleVariable* Variable);
    void ValidateHandlerSignature(URZ_ConsoleCommandBuilder* Command, const UFunction& Function);
    void AddError(const FString& Text);
    void DeclarationError(URZ_ConsoleCommandBuilder* Command, const FString& Message);
    void RegisterEngineCommands();
    // Any error disables every declaration: no engine commands, empty name indexes.
    void DisableOnErrors();
    void UnregisterEngineCommands();

    UClass* DefiningClass = nullptr;
    // Lower-case public name -> index in Commands.
    TMap<FString, int32> PublicNames;
    // Exec function -> index in Commands.
    TMap<const UFunction*, int32> ExecDefinitions;
    // Lower-case name -> the engine console object this registry registered under it.
    TMap<FString, IConsoleObject*> RegisteredConsoleObjects;

    friend class URZ_ConsoleCommandBuilder;
};
