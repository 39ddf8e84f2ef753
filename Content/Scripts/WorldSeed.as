// Shows that content scripts run: logs the seed of the world once the content scripts load.
void OnLoad()
{
    Log("Script: the world seed is " + RZ_WorldSeedBlueprintFunctionLibrary::GetWorldSeed());
}
