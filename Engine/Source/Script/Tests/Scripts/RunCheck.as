// Run by the program's check of Script.Run: calls a reflected library function and logs.
void main()
{
    Log("Script.Run check: seed " + RZ_WorldSeedBlueprintFunctionLibrary::GetWorldSeed());
}
