/*
 * Registers a console command that opens or closes the developer console through two delegates,
 * one asking whether it is enabled and one doing the toggle. The command itself holds no console
 * state and reports each refusal to the output device it was given.
 */
#include "RZ_DeveloperConsoleToggle.h"

#include "Misc/OutputDevice.h"

namespace RZ_DeveloperConsoleCVars
{
TAutoConsoleVariable<bool> ProfileValidation(TEXT("tw.Debug.Console.ProfileValidation"), false,
                                             TEXT("Log phase timings for console declaration validation on startup and each script reload."),
                                             ECVF_Default);
}

namespace
{
FAutoConsoleCommand GToggleCommand(
    TEXT("tw.Debug.Console.Toggle"), TEXT("Open or close the developer console for the local player, even when its shortcut is unassigned."),
    FConsoleCommandWithWorldArgsAndOutputDeviceDelegate::CreateStatic(&FRZ_DeveloperConsoleToggle::Toggle), ECVF_Default);
}

FRZ_DeveloperConsoleEnabledQuery& FRZ_DeveloperConsoleToggle::OnIsEnabled()
{
    // Created on first use, so code binding it during static initialization gets a constructed
    // delegate.
    static FRZ_DeveloperConsoleEnabledQuery Query;
    return Query;
}

FRZ_DeveloperConsoleToggleHandler& FRZ_DeveloperConsoleToggle::OnToggle()
{
    static FRZ_DeveloperConsoleToggleHandler Handler;
    return Handler;
}

void FRZ_DeveloperConsoleToggle::Toggle(const TArray<FString>& Args, UWorld* World, FOutputDevice& Output)
{
    if (Args.Num() > 0)
    {
        Output.Log(TEXT("Usage: tw.Debug.Console.Toggle"));
        return;
    }
    // IsBound must come before Execute, since executing an unbound delegate that returns a value
    // asserts. A missing toggle handler is reported as disabled too.
    const bool bEnabled = OnIsEnabled().IsBound() && OnIsEnabled().Execute() && OnToggle().IsBound();
    if (!bEnabled)
    {
        Output.Log(TEXT("The developer console is disabled. Enable it in preferences and restart."));
        return;
    }
    if (!OnToggle().Execute(World)) Output.Log(TEXT("The developer console requires a local player in a game viewport."));
}
