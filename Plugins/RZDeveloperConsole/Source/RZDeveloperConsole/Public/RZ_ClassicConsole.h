#pragma once

#include "CoreMinimal.h"
#include "Engine/Console.h"

// The game's engine console: while the developer console exists and the console's player has a
// developer console with a transport, a typed line joins the engine console's history, is echoed as
// ">>> line" and runs through the developer console (source "Original console"); otherwise the
// engine's own handling runs it.
class URZ_ClassicConsole : public UConsole
{
    DECLARE_CLASS(URZ_ClassicConsole, UConsole)

public:
    static constexpr const TCHAR* Source = TEXT("Original console");

    URZ_ClassicConsole() = default;

    void ConsoleCommand(const FString& Command) override;
};
