/*
 * Decides which kind of brain a character uses: an explicit initial choice wins, otherwise the
 * behaviour data asset decides.
 */
#include "AISystem/RZ_BrainSelection.h"

#include "Character/RZ_CharacterFunctionLibrary.h"

ERZ_BrainKind FRZ_BrainSelection::Select(const UBehaviourComponentDataAsset* Behaviour, ERZ_InitialBrain InitialBrain)
{
    switch (InitialBrain)
    {
    case ERZ_InitialBrain::LegacyStateTree:
        return ERZ_BrainKind::LegacyStateTree;
    case ERZ_InitialBrain::ScriptableBehaviorTree:
        return ERZ_BrainKind::ScriptableBehaviorTree;
    case ERZ_InitialBrain::CharacterDefault:
        break;
    }
    // Reached for CharacterDefault. A missing asset falls back to LegacyStateTree, while an
    // override of ScriptableBehaviorTree has already returned above, whatever the asset says.
    return Behaviour ? Behaviour->BrainKind : ERZ_BrainKind::LegacyStateTree;
}

ERZ_BrainKind FRZ_BrainSelection::SelectFor(const AActor* Character, ERZ_InitialBrain InitialBrain)
{
    return Select(URZ_CharacterFunctionLibrary::GetComponentDataAssetByType<UBehaviourComponentDataAsset>(Character), InitialBrain);
}
