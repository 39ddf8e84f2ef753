// The game's construction subsystem. A new world gets its first structure once it has been created:
// a foundation on the ground near the player start, a wall on it and a roof on the wall, and a
// lantern post set apart, on nothing. Then the support graph settles which of the world's pieces
// stand, a continued world's restored pieces as well, and each chunk publishes their support.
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
