#pragma once

#include "CoreMinimal.h"
#include "RZ_ConsoleDefinitions.h"

class URZ_ConsoleCommandBuilder;
class URZ_ConsoleExecution;

// "tw.Dialogue.Start <dialogue path>": starts a dialogue asset in a dialogue scene led by the player
// who typed it, with the player's character as its participant, and hands the scene to the player's
// dialogue component. Runs on the server (a joined player needs the host's leave to cheat).
class URZ_StartDialogueCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(URZ_StartDialogueCheat, URZ_ConsoleCheat)

public:
    URZ_StartDialogueCheat() = default;
    void Define(URZ_ConsoleCommandBuilder* Command) const override;
    void Run(URZ_ConsoleExecution* Context, const FString& DialoguePath);
};
