// The walking creature's brain: its behaviour tree walks it, through the move node and the grid
// navigation, to a point a few metres ahead of where it stood when the walk began, and it rests there.

// How far ahead of the creature the walk ends, in centimetres.
const double WalkAhead = 1200.0;
// How long the creature rests once it has arrived, in seconds.
const double RestSeconds = 86400.0;

// The point WalkAhead along the creature's facing from where it stands now.
class UCreatureWalkGoal : UBtVectorProvider
{
    bool Evaluate(const FBtProviderContext&in Inputs, FVector&out Value) const override
    {
        UBtContext@ Context = Inputs.Context;
        AActor@ Creature = Context is null ? null : cast<AActor>(Context.Owner);
        if (Creature is null) return false;
        const FVector From = Creature.GetActorLocation();
        const FVector Facing = Creature.GetActorForwardVector();
        Value.X = From.X + Facing.X * WalkAhead;
        Value.Y = From.Y + Facing.Y * WalkAhead;
        Value.Z = From.Z + Facing.Z * WalkAhead;
        return true;
    }
}

// Walk ahead (the goal fixed where it was when the walk began), then rest.
class UCreatureWalkTree : UBtDefinitionFactory
{
    UBtDefinition@ Build() const override
    {
        UBtDefinition@ Definition = cast<UBtDefinition>(NewObject(null, BtDefinition::StaticClass()));
        UBtVectorProvider@ Goal = cast<UBtVectorProvider>(NewObject(null, CreatureWalkGoal::StaticClass()));
        FBtDurationArg Rest = RestSeconds;
        UBtDurationProvider@ RestFor = Rest;
        UBtNodeDefinition@ Walk = bt::Node(RZ_BtMoveToTask::StaticClass(), FName("WalkAhead"))
                                      .With(FName("Destination"), Goal)
                                      .With(FName("TrackMovingGoal"), bt::Bool(false));
        UBtNodeDefinition@ Root = bt::MakeCollection(EBtNodeKind::Sequence, FName("CreatureWalk"))
                                      .Add(Walk)
                                      .Add(bt::MakeCollection(EBtNodeKind::Wait, FName("Rest")).With(FName("Duration"), RestFor));
        Definition.Compile(Root);
        return Definition;
    }
}
