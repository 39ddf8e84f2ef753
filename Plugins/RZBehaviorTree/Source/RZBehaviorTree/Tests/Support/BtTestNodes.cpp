#include "BtTestNodes.h"

#include "BehaviorTree/BtDefinition.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UBtTestTask);
IMPLEMENT_CLASS(UBtTestAbstractTask).Abstract();
IMPLEMENT_CLASS(UBtTestRefusingTask);
IMPLEMENT_CLASS(UBtTestGuard);
IMPLEMENT_CLASS(UBtTestSubtree);
IMPLEMENT_CLASS(UBtTestEmptySubtree);
IMPLEMENT_CLASS(UBtTestRecursiveSubtree);

int32 UBtTestSubtree::BuildCount = 0;

UBtNodeDefinition* UBtTestSubtree::Build_Implementation() const
{
    ++BuildCount;
    return UBtNodeDefinition::MakeCollection(EBtNodeKind::Sequence, TEXT("Inner"))->AddClass(UBtTestTask::StaticClass());
}

UBtNodeDefinition* UBtTestRecursiveSubtree::Build_Implementation() const
{
    return UBtNodeDefinition::MakeCollection(EBtNodeKind::Sequence, TEXT("Again"))->AddClass(UBtTestRecursiveSubtree::StaticClass());
}

namespace BtTest
{
UBtNodeDefinition* Task(const TCHAR* Label)
{
    return UBtNodeDefinition::MakeNode(UBtTestTask::StaticClass(), FName(Label));
}

UBtNodeDefinition* Sequence(const TCHAR* Label)
{
    return UBtNodeDefinition::MakeCollection(EBtNodeKind::Sequence, FName(Label));
}

FString CompileError(UBtNodeDefinition* Root)
{
    UBtDefinition* Definition = NewObject<UBtDefinition>();
    Definition->Compile(Root);
    return Definition->GetLastError();
}
}
