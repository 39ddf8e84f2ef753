#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "UObject/ObjectPtr.h"

// The members of the Revel: each member's data object under its Revel id.
class URZ_RevelMemberListComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_RevelMemberListComponent, UActorComponent)

public:
    URZ_RevelMemberListComponent() = default;

    // The number of members.
    int32 GetCount() const { return RevelIdToObjectMap.Num(); }

    TMap<int32, TObjectPtr<UObject>> RevelIdToObjectMap;
};
