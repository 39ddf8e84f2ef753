#pragma once

#include "CoreMinimal.h"
#include "RZ_ConsoleArguments.h"
#include "UObject/WeakObjectPtrTemplates.h"

class APlayerController;
class FJsonObject;
class FProperty;
class IConsoleObject;
class UFunction;
class URZ_ConsoleCommandBuilder;

// What one typed name stands for for one player: an exec function of the player's command
// receivers, an engine console variable or command, a declared command, or a bare name.
struct FRZ_ConsoleCommandLookup
{
    // The name shown to and typed by the user.
    FString DisplayName;
    // The engine console name (or function name) the entry stands for.
    FString TargetName;
    TArray<FString> Aliases;
    FString HelpText;
    TArray<FRZ_ConsoleArgumentSpec> Arguments;
    TWeakObjectPtr<UFunction> ExecFunction;
    // The command runs on the server.
    bool bServer = false;
    bool bExecFunction = false;
    bool bVariable = false;
    // The arguments are not known well enough to check: the rest of the line passes through.
    bool bHandlerManaged = false;
    // Where the entry comes from: "Console manager" for engine console objects, the owning class's
    // name for exec functions, empty otherwise.
    FString Source;
    ERZ_ConsoleOrigin Origin = ERZ_ConsoleOrigin::Unreal;
    // An earlier receiver or an engine console object of the same name takes precedence: listed, but
    // typing the name never reaches it.
    bool bShadowed = false;
    TWeakObjectPtr<URZ_ConsoleCommandBuilder> Definition;
};

namespace RZ_Console
{
// The objects whose exec functions a player's console lines reach, in order: the controller, its
// pawn, its HUD, the world's authority game mode, the cheat manager's extensions and the cheat
// manager, the world's game state and the camera manager. Entries may be null.
TArray<UObject*> GetCommandReceivers(APlayerController* Player);
// The first exec function of that name on a live receiver; bOutAuthorityOnly tells whether the
// cheat manager's (or its first extension's) function of that name is authority-only.
UFunction* FindExecFunction(APlayerController* Player, const FString& Name, bool& bOutAuthorityOnly);
FRZ_ConsoleCommandLookup DescribeFunction(UFunction* Function);
// Fills what a native exec function's description lacks from the native-defaults document: the help
// text ("<path name>.Help") and the defaults of its parameters ("<path name>.<parameter>").
void ApplyNativeDefaults(FRZ_ConsoleCommandLookup& Record, const UFunction& Function, const FJsonObject* Document);
FRZ_ConsoleArgumentSpec DescribeParameter(const FProperty& Parameter);
FRZ_ConsoleCommandLookup DescribeConsoleObject(const FString& Name, IConsoleObject& Object);
// Merges the declaration that describes the record into it.
void ApplyDeclaration(FRZ_ConsoleCommandLookup& Record);
// Appends the options "false", "true", "0" and "1" that are not there yet.
void AddBooleanOptions(FRZ_ConsoleArgumentSpec& Spec);
FRZ_ConsoleCommandLookup LookupCommand(APlayerController* Player, const FString& Name);
}

// Every word the player can type first: the exec functions of the player's receivers, the engine's
// console variables and commands, the commands of the engine's auto-complete lines (the manual
// list, its listeners, one "Show" line per show flag, the viewport console's list) and the declared
// names and aliases, in that order.
void RZConsole_BuildCatalogue(APlayerController* Player, TArray<FRZ_ConsoleCommandLookup>& OutCatalogue);
