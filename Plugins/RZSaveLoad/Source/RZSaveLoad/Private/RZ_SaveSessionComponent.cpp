/*
 * Holds the replicated session ID and announces changes through OnSessionIDChanged, both when it
 * is set locally and when it arrives from the host. Either way, a non-empty ID must pass as a
 * single file name before listeners hear of it.
 */
#include "RZ_SaveSessionComponent.h"

#include "RZSaveLoadLog.h"
#include "RZ_SaveUtilities.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_SaveSessionComponent)
    .Property("SessionID", &ThisClass::SessionID)
        .Replicated(COND_None, &ThisClass::OnRep_SessionID)
    .Function("GetSessionID", &ThisClass::GetSessionID, FUNC_BlueprintCallable | FUNC_BlueprintPure);

URZ_SaveSessionComponent::URZ_SaveSessionComponent()
{
    SetIsReplicatedByDefault(true);
}

void URZ_SaveSessionComponent::SetSessionID(const FString& NewSessionID)
{
    if (!RZ_SaveUtilities::IsSafePathComponent(NewSessionID))
    {
        UE_LOG(LogRZ_SaveLoad, Warning, TEXT("SetSessionID: refused session ID '%s': it is not usable as a single file name."),
               *NewSessionID.Left(64));
        return;
    }
    // A refused ID never gets here, so the former one stays. The broadcast is made by hand because
    // the engine calls OnRep_SessionID only for values received through replication.
    SessionID = NewSessionID;
    OnSessionIDChanged.Broadcast(SessionID);
}

void URZ_SaveSessionComponent::OnRep_SessionID()
{
    // An empty ID means no world yet; listeners wait for the next one.
    if (!SessionID.IsEmpty() && !RZ_SaveUtilities::IsSafePathComponent(SessionID))
    {
        UE_LOG(LogRZ_SaveLoad, Warning, TEXT("OnRep_SessionID: refused session ID '%s' from the host: it is not usable as a single file name."),
               *SessionID.Left(64));
        return;
    }
    OnSessionIDChanged.Broadcast(SessionID);
}
