#include "Game/TarnwickFrameworkComponents.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_MapManager);
IMPLEMENT_CLASS(URZ_GeneratedWorldMapManager)
    .Property("MapWorldSize", &ThisClass::MapWorldSize)
    .Property("Resolution", &ThisClass::Resolution);
IMPLEMENT_CLASS(URZ_LoreComponent);
IMPLEMENT_CLASS(URZ_PCGSaveComponent)
    .Property("PartitionSaveVersions", &ThisClass::PartitionSaveVersions)
        .Replicated();
IMPLEMENT_CLASS(URZ_SpawnPointRegistryComponent);

URZ_MapManager::URZ_MapManager()
{
    SetIsReplicatedByDefault(true);
}

URZ_PCGSaveComponent::URZ_PCGSaveComponent()
{
    SetIsReplicatedByDefault(true);
}
