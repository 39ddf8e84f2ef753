#pragma once

#include "CoreMinimal.h"
#include "Engine/GameInstance.h"
#include "GameplayTagContainer.h"
#include "UObject/WeakObjectPtr.h"

class UCommonSessionSubsystem;
class UCommonSession_SearchResult;
class UCommonUserSubsystem;

// The game instance of the common game layer: it shows the system messages of the user subsystem
// as dialogs and learns of world changes (from UCommonMapLoadNotifier).
class UCommonGameInstance : public UGameInstance
{
    DECLARE_CLASS(UCommonGameInstance, UGameInstance)

public:
    UCommonGameInstance() = default;

    void Init() override;
    void Shutdown() override;
    // A local player joins or leaves: the UI manager's policy makes or drops its root layout.
    int32 AddLocalPlayer(ULocalPlayer* NewPlayer) override;
    bool RemoveLocalPlayer(ULocalPlayer* ExistingPlayer) override;

    // Errors become error dialogs, the other kinds confirmations.
    virtual void HandleSystemMessage(FGameplayTag MessageType, FText Title, FText Message);

    // The game instance's world changed from OldWorld (null for the first) to NewWorld.
    virtual void OnWorldChanged(UWorld* OldWorld, UWorld* NewWorld) {}

    UCommonSessionSubsystem* GetSessionSubsystem() const;
    UCommonUserSubsystem* GetUserSubsystem() const;

    // Called by the notifier when a world of this game instance initializes.
    void NotifyWorldInitialized(UWorld* NewWorld);

    // The session the platform asked to join from outside the game (an accepted invitation).
    void SetRequestedSession(UCommonSession_SearchResult* InRequestedSession) { RequestedSession = InRequestedSession; }
    // Whether the requested session may be joined: always, here.
    virtual bool CanJoinRequestedSession() const { return true; }
    // Takes the requested session, clears it and asks the session subsystem to join it for the
    // first local player's controller; nothing without a requested session.
    virtual void JoinRequestedSession();

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

    TObjectPtr<UCommonSession_SearchResult> RequestedSession;

private:
    TWeakObjectPtr<UWorld> LastKnownWorld;
};
