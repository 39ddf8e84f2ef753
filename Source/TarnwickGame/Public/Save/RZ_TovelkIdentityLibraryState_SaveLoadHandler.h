#pragma once

#include "CoreMinimal.h"
#include "RZ_SaveLoadHandler.h"

// The save-load handler of the identity library state: once the state's saved identities were
// restored, it lets the state adopt them (its after-load hook registers them for replication).
// Other objects, and a state marked as garbage, are left alone.
class URZ_TovelkIdentityLibraryState_SaveLoadHandler : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(URZ_TovelkIdentityLibraryState_SaveLoadHandler, URZ_SaveLoadHandler)

public:
    URZ_TovelkIdentityLibraryState_SaveLoadHandler() = default;

    void OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record) override;
};
