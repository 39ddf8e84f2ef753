// Shows that content scripts run: logs the seed of the world once the world has been created.
void OnWorldCreated()
{
    Log("Script: the world seed is " + RZ_WorldSeedBlueprintFunctionLibrary::GetWorldSeed());
}
