#pragma once

#include "Character/RZ_CharacterBase.h"
#include "CoreMinimal.h"
#include "UObject/ObjectPtr.h"

class URZ_BtCharacterComponent;
class UTarnwickSignificanceComponent;

// A creature that thinks with the behaviour-tree brain: its character data asset's behaviour data
// asset names the tree's factory and the controller it spawns on the authority; the brain starts once
// that controller possesses it and ticks at the rate its significance gives. Its path following steers
// it through its movement's acceleration, as a walker's input does.
class ARZ_BtCreature : public ARZ_CharacterBase
{
    DECLARE_CLASS(ARZ_BtCreature, ARZ_CharacterBase)

public:
    ARZ_BtCreature();

    TObjectPtr<URZ_BtCharacterComponent> BehaviourTreeBrain;
    TObjectPtr<UTarnwickSignificanceComponent> Significance;
};
