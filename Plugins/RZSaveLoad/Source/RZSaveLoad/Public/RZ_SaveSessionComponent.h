#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"

DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnSessionIDChanged, const FString& /*SessionID*/);

// The game state's record of which world is running: its session ID, set by the host and
// replicated to every client, names the folder and file of each machine's local player save.
// Since it becomes a folder and file name, only a single safe path component is accepted.
class URZ_SaveSessionComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_SaveSessionComponent, UActorComponent)

public:
    URZ_SaveSessionComponent();

    FString GetSessionID() const { return SessionID; }
    // On the host: stores the ID and raises OnSessionIDChanged. An ID that is not a single safe file
    // name is refused (with a warning) and changes nothing.
    void SetSessionID(const FString& NewSessionID);
    // On clients: raises OnSessionIDChanged with the received ID; an unsafe one is refused (and the
    // local save is not set up for it).
    void OnRep_SessionID();

    FString SessionID;
    FRZ_OnSessionIDChanged OnSessionIDChanged;
};
