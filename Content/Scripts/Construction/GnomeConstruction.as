// The game's construction subsystem. A new world gets its first structure once it has been created:
// a foundation on the ground near the player start, a wall on it and a roof on the wall, and a
// lantern post set apart, on nothing. Then the support graph settles which of the world's pieces
// stand, a continued world's restored pieces as well, and each chunk publishes their support.
// The world's workbench holds the recipes the players know; every machine sees its list.
class UGnomeConstructionSubsystem : UTarnwickConstructionSubsystem
{
    bool ReceiveShouldCreateSubsystem() const override
    {
        return true;
    }

    void ReceiveWorldCreated() override
    {
        ARZ_StructureGridActor@ Primary = FindPrimaryGrid();
        // Only the machine that decides what is built places and settles pieces.
        if (!IsValid(Primary) || !Primary.HasAuthority()) return;
        if (AllRecords().length() == 0) BuildFirstStructure(Primary);
        SettleSupport(AllRecords());
        PlaceWorkbench();
    }

    // A workbench a save brought back has its list from the save: it is made ready again. A world
    // without one gets one, which learns the first recipes as it begins play.
    void PlaceWorkbench()
    {
        array<AActor@> Found;
        GameplayStatics::GetAllActorsOfClass(Self, GnomeWorkbench::StaticClass(), Found);
        for (uint Index = 0; Index < Found.length(); ++Index)
        {
            AGnomeWorkbench@ Restored = cast<AGnomeWorkbench>(Found[Index]);
            if (Restored is null) continue;
            Restored.Reload();
            const int Known = int(RZ_ReplicatedRecipeListMixin::GetRecipes(Restored.Recipes).length());
            Log("Construction: the workbench came back with " + Known + " recipes (workbenches: " + int(Found.length()) + ")");
            return;
        }
        FTransform Where;
        Where.Translation = At(1200.0, 2300.0, 100.0);
        AActor@ Spawned = GameplayStatics::BeginDeferredActorSpawnFromClass(Self, GnomeWorkbench::StaticClass(), Where,
                                                                             ESpawnActorCollisionHandlingMethod::AlwaysSpawn, null);
        if (Spawned is null || GameplayStatics::FinishSpawningActor(Spawned, Where) is null) Error("Construction: the workbench could not be placed");
    }

    ARZ_StructureGridActor@ FindPrimaryGrid()
    {
        array<AActor@> Grids;
        GameplayStatics::GetAllActorsOfClass(Self, RZ_StructureGridActor::StaticClass(), Grids);
        for (uint Index = 0; Index < Grids.length(); ++Index)
        {
            ARZ_StructureGridActor@ Grid = cast<ARZ_StructureGridActor>(Grids[Index]);
            if (IsValid(Grid) && Grid.bIsPrimaryGridActor) return Grid;
        }
        return null;
    }

    array<FStructureRecord> AllRecords()
    {
        array<AActor@> Grids;
        GameplayStatics::GetAllActorsOfClass(Self, RZ_StructureGridActor::StaticClass(), Grids);
        array<FStructureRecord> Records;
        for (uint Index = 0; Index < Grids.length(); ++Index)
        {
            ARZ_StructureGridActor@ Grid = cast<ARZ_StructureGridActor>(Grids[Index]);
            if (!IsValid(Grid)) continue;
            array<FStructureRecord> Held = Grid.GetStructureRecords();
            for (uint Item = 0; Item < Held.length(); ++Item) Records.insertLast(Held[Item]);
        }
        return Records;
    }

    void BuildFirstStructure(ARZ_StructureGridActor@ Primary)
    {
        Place(Primary, "Foundation", 1200.0, 2000.0, 100.0, true);
        Place(Primary, "Wall", 1200.0, 2000.0, 200.0, false);
        Place(Primary, "Roof", 1200.0, 2000.0, 300.0, false);
        Place(Primary, "LanternPost", 1800.0, 2000.0, 100.0, false);
    }

    void Place(ARZ_StructureGridActor@ Primary, const FString&in Piece, double X, double Y, double Z, bool bOnGround)
    {
        FPrimaryAssetType Type;
        Type.Name = FName("StructurePiece");
        FPrimaryAssetId Asset;
        Asset.PrimaryAssetType = Type;
        Asset.PrimaryAssetName = FName(Piece);
        FTransform Transform;
        Transform.Translation = At(X, Y, Z);
        FStructureId Id = Primary.AddStructureRecord(Asset, Transform, FGameplayTag(), FGuid(), bOnGround, false, FStructureId(), FGameplayTag());
        if (Id.Id < 0) Error("Construction: the " + Piece + " could not be placed");
    }

    // Every piece is a 20-unit block with a socket 100 units out along each axis: pieces 100 apart touch.
    void SettleSupport(const array<FStructureRecord>&in Records)
    {
        URZ_StructureSupportGraph@ Graph = cast<URZ_StructureSupportGraph>(NewObject(Self, RZ_StructureSupportGraph::StaticClass()));
        for (uint Index = 0; Index < Records.length(); ++Index) Graph.UpdateRecord(Describe(Records[Index]));
        for (int Round = 0; Round < 1000 && Graph.HasPendingWork(); ++Round)
        {
            Graph.Advance(2.0);
            array<FRZ_StructureSupportResult> Results = Graph.TakeResults(1000);
            for (uint Index = 0; Index < Results.length(); ++Index) Publish(Records, Results[Index]);
        }
    }

    FRZ_StructureSupportInput Describe(const FStructureRecord&in Record)
    {
        FVector Location = Record.Transform.Translation;
        FRZ_StructureSupportInput Input;
        Input.Id = Record.StructureId.Id;
        Input.Location = Location;
        FTransform Body;
        Body.Translation = Location;
        Input.BodyTransform = Body;
        FBox Bounds;
        Bounds.Min = At(-10.0, -10.0, -10.0);
        Bounds.Max = At(10.0, 10.0, 10.0);
        Bounds.IsValid = 1;
        Input.BodyBounds = Bounds;
        Input.bHasBody = true;
        Input.bReady = true;
        Input.bCanCollapse = true;
        Input.bGrounded = Record.bGrounded;
        array<FVector> Sockets;
        Sockets.insertLast(At(Location.X + 100.0, Location.Y, Location.Z));
        Sockets.insertLast(At(Location.X - 100.0, Location.Y, Location.Z));
        Sockets.insertLast(At(Location.X, Location.Y + 100.0, Location.Z));
        Sockets.insertLast(At(Location.X, Location.Y - 100.0, Location.Z));
        Sockets.insertLast(At(Location.X, Location.Y, Location.Z + 100.0));
        Sockets.insertLast(At(Location.X, Location.Y, Location.Z - 100.0));
        Input.Sockets = Sockets;
        return Input;
    }

    void Publish(const array<FStructureRecord>&in Records, const FRZ_StructureSupportResult&in Result)
    {
        for (uint Index = 0; Index < Records.length(); ++Index)
        {
            if (Records[Index].StructureId.Id != Result.Id) continue;
            ARZ_StructureGridActor@ Grid = FindRecordGrid(Records[Index].StructureId);
            if (IsValid(Grid)) Grid.PublishStructureSupportVisual(Records[Index].StructureId, Result.Support);
            return;
        }
    }

    FVector At(double X, double Y, double Z)
    {
        FVector Point;
        Point.X = X;
        Point.Y = Y;
        Point.Z = Z;
        return Point;
    }
}

// The recipes the players know, replicated to every machine and saved with the world (the save
// settings list this class; a load spawns it again with its saved list).
class AGnomeWorkbench : AActor
{
    default bReplicates = true;
    default bAlwaysRelevant = true;
    UPROPERTY(Replicated, SaveGame) FRZ_ReplicatedRecipeList Recipes;
    // Set once the first recipes were taught: a workbench a save brought back keeps the list it had.
    UPROPERTY(SaveGame) bool bTaught = false;

    // A workbench the save system spawns again has its saved values before it begins play.
    void ReceiveBeginPlay() override
    {
        if (HasAuthority() && !bTaught) Teach();
    }

    // After a load: the saved entries are keyed again and the list is published as the save held it.
    void Reload()
    {
        FRZ_ReplicatedRecipeList List = Recipes;
        RZ_ReplicatedRecipeListMixin::OnLoaded(List);
        RZ_ReplicatedRecipeListMixin::Publish(List);
        Recipes = List;
    }

    void Teach()
    {
        FRZ_ReplicatedRecipeList List = Recipes;
        RZ_ReplicatedRecipeListMixin::Add(List, Recipe("Foundation"));
        RZ_ReplicatedRecipeListMixin::Add(List, Recipe("Wall"));
        RZ_ReplicatedRecipeListMixin::Add(List, Recipe("Roof"));
        RZ_ReplicatedRecipeListMixin::Add(List, Recipe("LanternPost"));
        RZ_ReplicatedRecipeListMixin::Publish(List);
        Recipes = List;
        bTaught = true;
    }

    FPrimaryAssetId Recipe(const FString&in Name)
    {
        FPrimaryAssetType Type;
        Type.Name = FName("CraftingRecipe");
        FPrimaryAssetId Id;
        Id.PrimaryAssetType = Type;
        Id.PrimaryAssetName = FName(Name);
        return Id;
    }
}
