// Run by the program's foliage save check: replaces, for good, the interactable foliage that stands
// west of X = 1000 (the player start's X), and says how it went.
void main()
{
    URZ_FoliageReplacementWorldSubsystem@ Replacement = RZ_FoliageReplacementWorldSubsystem::Get();
    if (!IsValid(Replacement))
    {
        Error("Foliage replacement check: no foliage replacement in the world");
        return;
    }
    FVector Low;
    Low.X = -200000.0;
    Low.Y = -200000.0;
    Low.Z = -200000.0;
    FVector High;
    High.X = 1000.0;
    High.Y = 200000.0;
    High.Z = 200000.0;
    FBox West;
    West.Min = Low;
    West.Max = High;
    West.IsValid = 1;
    if (Replacement.RemoveFoliageInBounds(West)) Log("Foliage replacement check: the west is cleared");
    else Error("Foliage replacement check: the west could not be cleared");
}
